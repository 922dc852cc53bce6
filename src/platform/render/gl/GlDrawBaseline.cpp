// The drawing baseline for tools: the GL baseline behind a backend-free interface.
#include "platform/render/DrawBaseline.h"
#include "platform/render/gl/GlBaseline.h"

namespace hewn {

namespace {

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

}  // namespace

std::unique_ptr<DrawBaseline> createDrawBaseline(int width, int height, std::string& error) {
    auto gl = GlBaseline::create(width, height, error);
    if (!gl) return nullptr;
    return std::make_unique<GlDrawBaseline>(std::move(gl));
}

}  // namespace hewn
