// The bare baseline the renderer is measured against: the same boxes in one instanced draw with
// one plain lit shader, no shadows, no culling, no multisampling, into an offscreen buffer.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlBaseline.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hewn {

class GlBaseline {
  public:
    // Null with `error` set when no offscreen context can be made.
    static std::unique_ptr<GlBaseline> create(int width, int height, std::string& error);
    virtual ~GlBaseline() = default;
    // Box model matrices and colours, uploaded once.
    virtual void setBoxes(const std::vector<Mat4>& models, const std::vector<Color>& colors) = 0;
    virtual void setViewProjection(const Mat4& viewProj, Vec3 lightDir) = 0;
    // Clears, draws every box and waits for the GPU to finish.
    virtual void drawFrame() = 0;
    // The centre pixel's RGBA, to see that something was drawn.
    virtual uint32_t centrePixel() = 0;
};

}  // namespace hewn
