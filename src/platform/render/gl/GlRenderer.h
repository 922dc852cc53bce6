// The OpenGL 3.3 renderer: gathers the scene's draw items, culls them, draws shadows, opaque
// batches, sorted transparent objects, effects and the UI into a surface.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlRenderer.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <memory>

#include "platform/render/Renderer.h"

namespace hewn {

class GlSurface;

class GlRenderer : public Renderer {
  public:
    GlRenderer(Engine& engine, std::unique_ptr<GlSurface> surface, RenderOptions options);
    ~GlRenderer() override;

    int width() const override;
    int height() const override;
    void drawFrame() override;
    std::vector<uint8_t> readPixels() override;
    void finish() override;
    RenderOptions& options() override;
    RenderStats stats() const override;
    // False when the shaders could not be built (reported on the log); drawing then does nothing.
    bool ready() const;

    // The drawing baseline: the next frame drawn is kept, and drawBaseline draws its meshes,
    // shadow casters and UI quads again with none of the per-frame work.
    void recordNextFrame();
    void drawBaseline();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hewn
