// The desktop GL renderer's calls that WebGL 2 spells differently (see web/include/epoxy/gl.h).
#include <GLES3/gl3.h>

#include <string>
#include <vector>

extern "C" {

// GLSL 3.30 core to GLSL ES 3.00: the version line, and default precisions ES requires.
void hewnWebShaderSource(GLuint shader, GLsizei count, const GLchar* const* text,
                         const GLint* lengths) {
    std::string source;
    for (GLsizei i = 0; i < count; ++i)
        source += lengths && lengths[i] >= 0 ? std::string(text[i], static_cast<size_t>(lengths[i]))
                                             : std::string(text[i]);
    const std::string desktop = "#version 330 core";
    if (source.compare(0, desktop.size(), desktop) == 0)
        source.replace(0, desktop.size(),
                       "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                       "precision highp sampler2D;\nprecision highp sampler2DShadow;");
    const GLchar* s = source.c_str();
    glShaderSource(shader, 1, &s, nullptr);
}

// WebGL sets the draw buffers of a framebuffer as a list; a depth-only target has none.
void hewnWebDrawBuffer(GLenum buffer) {
    glDrawBuffers(1, &buffer);
}

// No border colour in WebGL: the shadow map's edges clamp.
void hewnWebTexParameterfv(GLenum target, GLenum name, const GLfloat* values) {
    if (name == 0x1004) return;  // GL_TEXTURE_BORDER_COLOR
    glTexParameterfv(target, name, values);
}
}
