// GLSL sources of the renderer and a small program wrapper.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlShaders.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <string>
#include <utility>
#include <vector>

namespace hewn::gl {

// Instance attribute locations shared by the mesh programs.
constexpr GLuint kAttrPosition = 0;
constexpr GLuint kAttrNormal = 1;
constexpr GLuint kAttrColor = 2;
constexpr GLuint kAttrModel = 3;  // four columns: 3..6
constexpr GLuint kAttrInstColor = 7;
constexpr GLuint kAttrParams = 8;
constexpr GLuint kAttrExtra = 9;

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kShadowDitherFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kTrailVertex;
extern const char* const kTrailFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

class Program {
  public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; false with `error` set on failure. `defines` ("#define X\n" lines)
    // are put at the top of both stages.
    bool build(const char* vertex, const char* fragment, std::string& error,
               const char* defines = nullptr);
    GLuint id() const { return id_; }
    // Looked up in GL once per name and kept.
    GLint uniform(const char* name) const;
    void use() const { glUseProgram(id_); }

  private:
    GLuint id_ = 0;
    mutable std::vector<std::pair<std::string, GLint>> uniforms_;
};

}  // namespace hewn::gl
