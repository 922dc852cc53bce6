// The sun's shadow map: a depth texture seen from the light, fitted around the part of the
// camera's view where shadows are drawn and snapped to whole texels so that it does not shimmer.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlShadowMap.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include "platform/core/Math.h"

namespace hewn::gl {

struct ShadowView {
    Mat4 viewProj;
    float texel = 0;  // 1 / size
};

class GlShadowMap {
  public:
    GlShadowMap() = default;
    ~GlShadowMap();
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;

    void ensure(int size);
    int size() const { return size_; }
    GLuint texture() const { return tex_; }
    // Binds the map's framebuffer and clears it.
    void begin();

    // Covers the camera's view from its near plane to `reach` in front of it.
    static ShadowView fit(Vec3 camPos, Quat camRot, float fovY, float aspect, float near,
                          float reach, Vec3 lightDir, int size);

  private:
    int size_ = 0;
    GLuint tex_ = 0, fbo_ = 0;
};

}  // namespace hewn::gl
