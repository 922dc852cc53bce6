// The face the game carries inside itself: what labels draw with when the font files are gone,
// so that the message saying so can still be read.
#include "platform/render/gl/GlBuiltinFace.h"

#ifdef HEWN_BUILTIN_FACE
// The build names the file; the assembler copies it in whole.
__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    ".globl hewn_builtin_face_begin\n"
    ".hidden hewn_builtin_face_begin\n"
    "hewn_builtin_face_begin:\n"
    ".incbin \"" HEWN_BUILTIN_FACE
    "\"\n"
    ".globl hewn_builtin_face_end\n"
    ".hidden hewn_builtin_face_end\n"
    "hewn_builtin_face_end:\n"
    ".previous\n");

extern "C" const unsigned char hewn_builtin_face_begin[];
extern "C" const unsigned char hewn_builtin_face_end[];
#endif

namespace hewn::gl {

std::span<const unsigned char> builtinFace() {
#ifdef HEWN_BUILTIN_FACE
    return {hewn_builtin_face_begin, hewn_builtin_face_end};
#else
    return {};
#endif
}

}  // namespace hewn::gl
