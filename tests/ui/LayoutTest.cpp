// Canvas scaling and rectangles: the 1080 x 1920 layout on other screens, anchors that keep a
// caption in its corner, and screen points mapped into a rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/EngineHost.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiScene.h"

using namespace hewn;

namespace {

using Layout = test::UiTest;

// Checks UI geometry through a live engine: the tests start from the scene the UiTest fixture has
// just loaded and stepped once, change a screen size, a transform or a fill setting, and read back
// what the elements report. Positions are screen pixels with y growing upwards, so a rectangle
// comes down to a lower-left and an upper-right corner, which screenBox takes and expectBox
// compares. The last test loads a faulty scene instead and reads the engine's log.
struct Box {
    Vec2 lo, hi;
};
// Corners 0 and 2 are diagonal opposites, lower-left and upper-right, so the two describe the
// whole box as long as the element is not rotated.
Box screenBox(RectTransform& r) {
    auto c = r.screenCorners();
    return {c[0], c[2]};
}
void expectBox(const Box& b, Vec2 lo, Vec2 hi) {
    EXPECT_NEAR(b.lo.x, lo.x, 0.01f);
    EXPECT_NEAR(b.lo.y, lo.y, 0.01f);
    EXPECT_NEAR(b.hi.x, hi.x, 0.01f);
    EXPECT_NEAR(b.hi.y, hi.y, 0.01f);
}

// The expected scale is the geometric mean of the width and height ratios to 1080 x 1920. At 1080
// x 2160 they are 1 and 1.125, giving sqrt(1.125), about 1.061; the other rows keep 9:16, so both
// ratios agree.
TEST_F(Layout, TheReferenceLayoutFitsOtherScreens) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {
        {1080, 1920, 1},
        {540, 960, 0.5f},
        {1080, 2160,
         std::sqrt(2160 / 1920.0f)},  // taller: halfway between fitting width and height
        {1440, 2560, 4 / 3.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // One canvas lives through all the rows, so each later row also resizes the layout left by
        // the one before it.
        EngineHost(*engine).setScreen(c.w, c.h, 400);
        stepEngine(*engine, test::kFrame);
        auto& canvas = get<Canvas>("Canvas");
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5);
        float s = c.scale, cx = c.w / 2.0f, cy = c.h / 2.0f;
        // The card is 300 x 200 with its centre 400 units below the screen's, so it spans 500 to
        // 300 units below. On 540 x 960 at scale 0.5 that is (195, 230) to (345, 330).
        expectBox(screenBox(get<RectTransform>("Canvas/Card")), {cx - 150 * s, cy - 500 * s},
                  {cx + 150 * s, cy - 300 * s});
        // The caption keeps 40 units from the top-left corner whatever the screen's shape.
        expectBox(screenBox(get<RectTransform>("Canvas/Caption")), {40 * s, c.h - 140 * s},
                  {440 * s, c.h - 40 * s});
        // The pad stretches over the whole screen.
        expectBox(screenBox(get<RectTransform>("Canvas/Pad")), {0, 0},
                  {static_cast<float>(c.w), static_cast<float>(c.h)});
    }
}

// Position and anchoredPosition describe one place, and a write to either shows in the other with
// no frame in between. With the canvas centre at (540, 960), moving the card to (600, 700) makes
// its offset (60, -260).
TEST_F(Layout, UiWorldPositionsAreScreenPixelsAndCodeMayMoveElements) {
    Transform& card = find("Canvas/Card").transform();
    EXPECT_TRUE(approx(card.position(), Vec3{540, 560, 0}));
    auto& rect = get<RectTransform>("Canvas/Card");
    EXPECT_EQ(rect.anchoredPosition(), (Vec2{0, -400}));
    card.setPosition({600, 700, 0});
    EXPECT_NEAR(rect.anchoredPosition().x, 60, 1e-3);
    EXPECT_NEAR(rect.anchoredPosition().y, -260, 1e-3);
    rect.setAnchoredPosition({0, 0});
    EXPECT_TRUE(approx(card.position(), Vec3{540, 960, 0}));
}

// The result is measured from the card's pivot, at (540, 560), in the card's own units, so the
// pixel offset is divided by its scale. (690, 660) is (150, 100) away, which at scale 2 reads as
// (75, 50).
TEST_F(Layout, AScreenPointBecomesAPointOfTheRectangle) {
    auto& rect = get<RectTransform>("Canvas/Card");
    struct Case {
        const char* what;
        Vec3 scale;
        Vec2 screen, want;
    } cases[] = {
        {"the centre", {1, 1, 1}, {540, 560}, {0, 0}},
        {"the upper-right corner", {1, 1, 1}, {690, 660}, {150, 100}},
        {"outside counts too", {1, 1, 1}, {40, 60}, {-500, -500}},
        {"a card punched to twice its size", {2, 2, 1}, {690, 660}, {75, 50}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        find("Canvas/Card").transform().setLocalScale(c.scale);
        Vec2 local;
        ASSERT_TRUE(RectTransform::screenPointToLocalPointInRectangle(rect, c.screen, local));
        EXPECT_NEAR(local.x, c.want.x, 1e-3);
        EXPECT_NEAR(local.y, c.want.y, 1e-3);
    }
    // A zero scale on x cannot be undone, so the call has to return false instead of giving a
    // point.
    find("Canvas/Card").transform().setLocalScale({0, 1, 1});
    Vec2 local;
    EXPECT_FALSE(rect.screenPointToLocal({540, 560}, local))
        << "squashed flat: nothing is under it";
}

TEST_F(Layout, ImagesFillHorizontallyAndRoundTheDial) {
    auto& image = get<Image>("Canvas/Card");  // 300 x 200 around its centre
    struct Case {
        const char* what;
        FillMethod method;
        // Its meaning depends on the method: 0 is the left and 1 the right for Horizontal, 0 is
        // the bottom for Vertical, 2 is the top for Radial360.
        int origin;
        bool clockwise;
        float amount;
        // In the image's local units from its centre, x from -150 to 150 and y from -100 to 100.
        // Horizontal from the right at 0.25 fills the last 75 units, x above 75, which takes in
        // 100.
        Vec2 point;
        bool filled;
    } cases[] = {
        {"no fill covers all", FillMethod::None, 0, true, 0, {140, 90}, true},
        {"horizontal half, left side", FillMethod::Horizontal, 0, true, 0.5f, {-10, 0}, true},
        {"horizontal half, right side", FillMethod::Horizontal, 0, true, 0.5f, {10, 0}, false},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.25f, {100, 0}, true},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.5f, {0, 50}, false},
        {"dial from the top, clockwise: right half at 0.5",
         FillMethod::Radial360,
         2,
         true,
         0.5f,
         {50, 10},
         true},
        {"dial from the top, clockwise: left half at 0.5",
         FillMethod::Radial360,
         2,
         true,
         0.5f,
         {-50, 10},
         false},
        {"dial quarter: upper right", FillMethod::Radial360, 2, true, 0.25f, {50, 50}, true},
        {"dial quarter: lower right", FillMethod::Radial360, 2, true, 0.25f, {50, -50}, false},
        {"anticlockwise quarter: upper left",
         FillMethod::Radial360,
         2,
         false,
         0.25f,
         {-50, 50},
         true},
        {"an empty dial", FillMethod::Radial360, 2, true, 0, {50, 50}, false},
        {"outside the image", FillMethod::None, 0, true, 1, {200, 0}, false},
    };
    for (auto& c : cases) {
        // The rows share one image, so each sets all four values and inherits nothing from the row
        // before.
        image.setFillMethod(c.method);
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.setFillAmount(c.amount);
        EXPECT_EQ(image.filledAt(c.point), c.filled) << c.what;
    }
    image.setFillAmount(-0.5f);
    EXPECT_EQ(image.fillAmount, 0) << "the clock's last frame can go below 0";
}

// Both messages are expected from a single load, so the first bad value must not stop the rest of
// the scene from being read.
TEST_F(Layout, ABadFillMethodOrAlignmentIsReportedWithTheObjectAndField) {
    dir.write("scenes/Bad.json",
              R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Dial", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "spiral"}]},
      {"name": "Clock", "components": [{"type": "RectTransform"}, {"type": "Text", "alignment": "middle"}]}]}]})");
    EngineHost(*engine).loadSceneNow("scenes/Bad");
    EXPECT_TRUE(
        engine->log().contains("Canvas/Dial: component Image: field 'fillMethod': 'spiral'"));
    EXPECT_TRUE(
        engine->log().contains("Canvas/Clock: component Text: field 'alignment': 'middle'"));
}

}  // namespace
