// The OpenGL 3.3 renderer: gathers the scene's draw items, culls them, draws shadows, opaque
// batches, sorted transparent objects, effects and the UI into a surface.
#pragma once

#include <memory>

#include "platform/Renderer.h"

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

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hewn
