// The floating joystick: the ring appears where the finger goes down, the knob stays inside it,
// and the axes read the drag in ring radii, clamped to the ring.
#include <gtest/gtest.h>

#include "platform/core/EngineHost.h"
#include "platform/input/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiScene.h"

using namespace hewn;

namespace {

using JoystickTest = test::UiTest;

TEST_F(JoystickTest, AxesForADragInsideAndBeyondTheRing) {
    const Vec2 press{300, 300};  // the ring is 200 units across: a radius of 100
    struct Case {
        Vec2 drag;
        Vec2 axes;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{50, 0}, {0.5f, 0}},
        {{0, -100}, {0, -1}},
        {{-30, 40}, {-0.3f, 0.4f}},
        {{300, 0}, {1, 0}},
        {{300, 400}, {0.6f, 0.8f}},
        {{-1000, -1000}, {-0.70711f, -0.70711f}},
    };
    // Each drag also as a flick: the finger moves on within the frame it went down in.
    for (bool flick : {false, true})
        for (auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y) +
                         (flick ? " in the press's frame" : ""));
            SetUp();
            auto& stick = get<Joystick>("Canvas/Pad");
            EXPECT_FALSE(find("Canvas/Pad/Ring").activeSelf()) << "no ring before a touch";
            input->injectPointerDown(press);
            if (!flick) {
                engine->step(test::kFrame);
                ASSERT_TRUE(find("Canvas/Pad/Ring").activeSelf());
            }
            input->injectPointerMove(press + c.drag);
            engine->step(test::kFrame);
            ASSERT_TRUE(find("Canvas/Pad/Ring").activeSelf());
            EXPECT_TRUE(
                approx(find("Canvas/Pad/Ring").transform().position(), Vec3{press.x, press.y, 0}))
                << "the ring sits where the finger went down";
            EXPECT_NEAR(stick.horizontal(), c.axes.x, 1e-4);
            EXPECT_NEAR(stick.vertical(), c.axes.y, 1e-4);
            EXPECT_NEAR(input->axis("Horizontal"), c.axes.x, 1e-4);
            EXPECT_NEAR(input->axis("Vertical"), c.axes.y, 1e-4);
            Vec3 knob = find("Canvas/Pad/Ring/Knob").transform().localPosition();
            EXPECT_NEAR(knob.x, c.axes.x * 100, 1e-2);
            EXPECT_NEAR(knob.y, c.axes.y * 100, 1e-2);
            EXPECT_LE(Vec2(knob.x, knob.y).length(), 100 + 1e-3) << "inside the ring";
            input->injectPointerUp(press + c.drag);
            engine->step(test::kFrame);
            EXPECT_EQ(input->axis("Horizontal"), 0);
            EXPECT_EQ(input->axis("Vertical"), 0);
            EXPECT_FALSE(find("Canvas/Pad/Ring").activeSelf());
        }
}

TEST_F(JoystickTest, TheRingKeepsItsShareOfTheScreenOnAnyScreen) {
    EngineHost(*engine).setScreen(540, 960,
                                  300);  // half-size screen: the ring is 50 pixels in radius
    engine->step(test::kFrame);
    input->injectPointerDown({100, 100});
    engine->step(test::kFrame);
    input->injectPointerMove({125, 100});
    engine->step(test::kFrame);
    EXPECT_NEAR(input->axis("Horizontal"), 0.5f, 1e-4);
}

TEST_F(JoystickTest, APressOnAButtonDoesNotSteer) {
    input->injectPointerDown({600, 640});
    engine->step(test::kFrame);
    input->injectPointerMove({700, 640});
    engine->step(test::kFrame);
    EXPECT_EQ(input->axis("Horizontal"), 0);
    EXPECT_FALSE(find("Canvas/Pad/Ring").activeSelf());
}

}  // namespace
