// The TrueType face built into the game, for labels whose font files cannot be read.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlBuiltinFace.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <span>

namespace hewn::gl {

// Empty where the build carries none (the web build, whose fonts come with its data file).
std::span<const unsigned char> builtinFace();

}  // namespace hewn::gl
