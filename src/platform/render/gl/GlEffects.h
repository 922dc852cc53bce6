// Particles and trail ribbons: blended after the scene's transparent objects, depth-tested but
// not writing depth.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlEffects.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <string>
#include <vector>

#include "platform/render/RendererFrame.h"
#include "platform/render/gl/GlShaders.h"

namespace hewn::gl {

struct EffectView {
    Mat4 viewProj;
    Vec3 cameraPos;
    Vec3 cameraRight, cameraUp, cameraForward;
    Vec3 lightDir;
};

class GlEffects {
  public:
    bool init(std::string& error);
    ~GlEffects();
    // Returns the number of draw calls made.
    int drawParticles(std::vector<ParticleDrawItem>& particles, const EffectView& view);
    int drawTrails(const std::vector<TrailDrawItem>& trails, const EffectView& view);

  private:
    Program particleProgram_, trailProgram_;
    GLuint quadVao_ = 0, quadVbo_ = 0, particleVbo_ = 0;
    GLuint trailVao_ = 0, trailVbo_ = 0;
    struct TrailVertex {
        float pos[3];
        float color[4];
        float across;
    };
    std::vector<TrailVertex> trailVerts_;
    std::vector<float> particleData_;
};

}  // namespace hewn::gl
