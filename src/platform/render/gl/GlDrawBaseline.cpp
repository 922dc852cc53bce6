// The drawing baseline for tools: the GL baseline behind a backend-free interface.
#include "platform/render/DrawBaseline.h"
#include "platform/render/gl/GlBaseline.h"
#include "platform/render/gl/GlRenderer.h"

namespace hewn {

namespace {

// Lets tools draw through backend-free interfaces by forwarding each call to OpenGL code. One
// class owns a GlBaseline built for a given size; the other borrows an existing GlRenderer and
// replays a frame recorded from it. Both factories return null when their GL side cannot be had.
class GlDrawBaseline final : public DrawBaseline {
  public:
    explicit GlDrawBaseline(std::unique_ptr<GlBaseline> gl) : gl_(std::move(gl)) {}
    void setBoxes(const std::vector<Mat4>& models, const std::vector<Color>& colors) override {
        gl_->setBoxes(models, colors);
    }
    void setViewProjection(const Mat4& viewProj, Vec3 lightDir) override {
        gl_->setViewProjection(viewProj, lightDir);
    }
    void drawFrame() override { gl_->drawFrame(); }

  private:
    std::unique_ptr<GlBaseline> gl_;
};

class GlFrameBaseline final : public FrameBaseline {
  public:
    explicit GlFrameBaseline(GlRenderer& renderer) : renderer_(renderer) {}
    void drawFrame() override { renderer_.drawBaseline(); }

  private:
    // Borrowed, not owned: the renderer must outlive this object.
    GlRenderer& renderer_;
};

}  // namespace

std::unique_ptr<DrawBaseline> createDrawBaseline(int width, int height, std::string& error) {
    auto gl = GlBaseline::create(width, height, error);
    if (!gl) return nullptr;
    return std::make_unique<GlDrawBaseline>(std::move(gl));
}

std::unique_ptr<FrameBaseline> createFrameBaseline(Renderer& renderer, std::string& error) {
    auto* gl = dynamic_cast<GlRenderer*>(&renderer);
    if (!gl || !gl->ready()) {
        error = "not a ready OpenGL renderer";
        return nullptr;
    }
    // The flag has to be set before drawFrame, which consumes it and makes the recording. finish
    // then waits for the GPU, so this frame's work does not run into the first replay.
    gl->recordNextFrame();
    gl->drawFrame();
    gl->finish();
    return std::make_unique<GlFrameBaseline>(*gl);
}

}  // namespace hewn
