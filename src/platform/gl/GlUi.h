// Draws the UI canvases over the 3D frame.
#pragma once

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

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hewn::gl
