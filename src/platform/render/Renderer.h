// Drawing: the renderer facility (3D scene through the main camera, then the UI on top), the
// offscreen renderer for screenshots and tests, and registration of the drawing components.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace hewn {

class Engine;
class ComponentRegistry;

struct RenderOptions {
    // Negative or zero picks by the GL: 4 samples and a 2048 map on a GPU; no multisampling and
    // a 1024 map on a software rasteriser (llvmpipe), where each costs a whole frame's worth.
    int msaaSamples = -1;   // 1 turns multisampling off
    int shadowMapSize = 0;  // texels per side
    bool shadows = true;    // the light's own switch applies as well
    bool drawUi = true;
    // Offscreen: make the engine's screen the picture's size. Off, the picture shows the
    // engine's screen scaled to its own size (best with the same shape), and the running game
    // (UI layout, input coordinates) is left as it was.
    bool adoptScreen = true;
};

struct RenderStats {
    int meshItems = 0;   // gathered from the scene
    int drawnItems = 0;  // left after culling
    int drawCalls = 0;   // main pass
    int shadowCasters = 0;
    int shadowDrawCalls = 0;
    int transparentItems = 0;
    int particles = 0;
    int trails = 0;
    int uiQuads = 0;
};

class Renderer : public EngineSystem {
  public:
    ~Renderer() override = default;

    // Size of the picture in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draws the current scene through the main camera (sky colour only when there is none),
    // then the UI canvases.
    virtual void drawFrame() = 0;
    // The last drawn frame: RGBA, 8 bits per channel, top row first.
    virtual std::vector<uint8_t> readPixels() = 0;
    // Waits until drawing has finished (benchmarks).
    virtual void finish() = 0;
    virtual RenderOptions& options() = 0;
    virtual RenderStats stats() const = 0;

    // Draws a frame and writes it as a PNG; false (with a message on the log) on failure.
    bool writeScreenshot(const std::filesystem::path& path);

  protected:
    explicit Renderer(Engine& engine) : engine_(engine) {}
    Engine& engine_;
};

// A renderer into an offscreen picture through EGL on Mesa (no display needed). Unless told
// otherwise (options.adoptScreen) it sets the engine's screen to width x height. Null, with a
// message on the log, when no EGL context can be made.
std::unique_ptr<Renderer> createOffscreenRenderer(Engine& engine, int width, int height,
                                                  RenderOptions options = {});

// "Camera", "Light", "MeshRenderer", "ParticleEffect", "TrailRenderer", "Figure".
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace hewn
