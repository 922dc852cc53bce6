// The UI drawn over the frame: a label's text lands inside its rectangle, and image fills cover
// the share of the image they stand for.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// These tests draw UI elements into an offscreen picture and count near-white pixels in the bytes
// read back. The fixture sets up engine, renderer, UI, camera and canvas in that order, and a test
// then adds elements under the canvas and calls draw. Four canvas units make one pixel on both
// axes, which is how sizes in units turn into expected pixel areas. The last test builds its own
// engine because it needs other render options.
class UiDraw : public ::testing::Test {
  protected:
    static constexpr int kW = 270, kH = 480;  // a quarter of the 1080 x 1920 reference

    void SetUp() override {
        engine = makeEngine(nullptr, sourceAssets());
        renderer = createOffscreenRenderer(*engine, kW, kH);
        // Skipping leaves SetUp at once, so canvas stays null; the test body is not run then.
        if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
        addUi(*engine);
        // A camera but no light: the world pass runs with its fallback light first.
        engine->scene().createObject("Camera").addComponent<Camera>();
        canvas = &engine->scene().createObject("Canvas");
        canvas->addComponent<Canvas>();
    }

    // An element of `size` canvas units centred on the canvas.
    GameObject& element(Vec2 size) {
        GameObject& o = engine->scene().createObject("Element", &canvas->transform());
        auto& rt = o.addComponent<RectTransform>();
        rt.sizeDelta = size;
        return o;
    }

    std::vector<uint8_t> draw() {
        renderer->drawFrame();
        return renderer->readPixels();
    }
    static bool bright(const std::vector<uint8_t>& px, int x, int y) {
        // Pixels are four bytes each, stored row by row: pixel (1, 1) starts at byte (270 + 1) * 4
        // = 1084.
        size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        // All three channels must be high, so coloured pixels and the dim edges of white shapes do
        // not count.
        return px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200;
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(UiDraw, ALabelsTextIsDrawnInsideItsRectangle) {
    GameObject& o = element({600, 200});
    auto& label = o.addComponent<Text>();
    label.text = "LEVEL 12";
    label.fontSize = 110;
    label.outlineWidth = 0;
    auto px = draw();
    // The rectangle in pixels: 600 x 200 units at a quarter scale, centred.
    int x0 = kW / 2 - 75, x1 = kW / 2 + 75, y0 = kH / 2 - 25, y1 = kH / 2 + 25;
    // The conditional in the loop picks which of the two counters a bright pixel raises. The right
    // and bottom bounds are exclusive, so the rectangle is 150 x 50 pixels.
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (bright(px, x, y)) ++(x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside);
    // This is 4 percent of the 7500 pixels, enough to show that letters were drawn without
    // depending on their exact shapes.
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(UiDraw, AFillCoversItsShareOfTheImage) {
    struct Case {
        const char* name;
        FillMethod method;
        float amount;
    };
    const Case cases[] = {{"radial 0.25", FillMethod::Radial360, 0.25f},
                          {"radial 0.75", FillMethod::Radial360, 0.75f},
                          {"horizontal 0.25", FillMethod::Horizontal, 0.25f}};
    // 400 units are 100 pixels, so the loops below visit exactly the image's 10,000 pixels. One
    // Image serves all cases, so a changed method or amount must show in the next frame drawn.
    GameObject& o = element({400, 400});
    auto& img = o.addComponent<Image>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        img.setFillMethod(c.method);
        img.fillAmount = c.amount;
        auto px = draw();
        int covered = 0, total = 0;
        for (int y = kH / 2 - 50; y < kH / 2 + 50; ++y)
            for (int x = kW / 2 - 50; x < kW / 2 + 50; ++x, ++total) covered += bright(px, x, y);
        // A fill of 0.25 should cover about 2500 pixels; the tolerance of 300 leaves room for
        // partly covered ones along the cut.
        EXPECT_NEAR(static_cast<float>(covered) / static_cast<float>(total), c.amount, 0.03f);
    }
}

TEST(UiDrawScreen, APictureOfAnotherSizeShowsTheEnginesScreenScaled) {
    auto engine = makeEngine(nullptr, sourceAssets());  // a 1080 x 1920 screen
    RenderOptions opt;
    // With this off the renderer leaves the engine's screen size alone, as the two size checks
    // below confirm, although the picture is only 270 x 480.
    opt.adoptScreen = false;
    auto renderer = createOffscreenRenderer(*engine, 270, 480, opt);
    if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
    EXPECT_EQ(engine->screenWidth(), 1080);
    EXPECT_EQ(engine->screenHeight(), 1920);
    addUi(*engine);
    GameObject& canvas = engine->scene().createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& o = engine->scene().createObject("Half", &canvas.transform());
    // At a quarter scale this is 135 x 240 = 32,400 of 129,600 pixels, the 0.25 expected below.
    // Drawn unscaled, the image would fill the whole picture.
    o.addComponent<RectTransform>().sizeDelta = {540, 960};  // half of each side
    o.addComponent<Image>();
    renderer->drawFrame();
    std::vector<uint8_t> px = renderer->readPixels();
    int white = 0;
    // The combined condition adds 1 for a near-white pixel and 0 for any other.
    for (size_t i = 0; i < px.size(); i += 4)
        white += px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200;
    EXPECT_NEAR(static_cast<float>(white) / (270.0f * 480.0f), 0.25f, 0.01f);
}
