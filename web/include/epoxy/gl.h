// The web build's stand-in for libepoxy: WebGL 2 through emscripten's OpenGL ES 3.0 headers, so
// the desktop's GL renderer compiles unchanged. Its GLSL 3.30 shaders are given to WebGL as
// GLSL ES 3.00 (hewnWebShaderSource), and the few desktop-only calls map to their ES forms.
#pragma once

#include <GLES3/gl3.h>

#ifdef __cplusplus
extern "C" {
#endif
void hewnWebShaderSource(GLuint shader, GLsizei count, const GLchar* const* text,
                         const GLint* lengths);
void hewnWebDrawBuffer(GLenum buffer);
void hewnWebTexParameterfv(GLenum target, GLenum name, const GLfloat* values);
#ifdef __cplusplus
}
#endif

#define glShaderSource hewnWebShaderSource
#define glDrawBuffer hewnWebDrawBuffer
#define glTexParameterfv hewnWebTexParameterfv

// Desktop-only state and queries: WebGL has no border colour (edges clamp instead) and no
// profile bits.
#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER GL_CLAMP_TO_EDGE
#endif
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif
#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif
#ifndef GL_CONTEXT_OPENGL_PROFILE_MASK
#define GL_CONTEXT_OPENGL_PROFILE_MASK GL_CONTEXT_PROFILE_MASK
#endif
#ifndef GL_CONTEXT_OPENGL_CORE_PROFILE_BIT
#define GL_CONTEXT_OPENGL_CORE_PROFILE_BIT GL_CONTEXT_CORE_PROFILE_BIT
#endif
