// Draws the UI canvases over the 3D frame.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlUi.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <memory>
#include <string>

namespace hewn {
class Engine;
}

namespace hewn::gl {

class GlUi {
  public:
    GlUi();
    ~GlUi();
    GlUi(const GlUi&) = delete;
    GlUi& operator=(const GlUi&) = delete;
    bool init(Engine& engine, std::string& error);
    // Returns the number of quads drawn.
    int draw(Engine& engine, int width, int height);
    // The quads of the last draw again, as they were built and uploaded (the drawing baseline).
    void redraw(int width, int height);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hewn::gl
