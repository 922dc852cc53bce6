// Free-fly camera: pitch clamp, flying on the level plane, Q/E height, the Shift boost.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "presentation/Camera_Movement.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;

namespace {

// Steers a Camera_Movement through injected keys, mouse buttons and mouse motion, then compares
// its position and angles after a known number of frames. SetUp passes the developer-key switch to
// the engine before adding input and the camera, and runs one frame so the component has started
// before a test injects anything. Injected keys stay down until released, so movement adds up over
// the frames. Tests with several cases call SetUp again for a new engine and input with nothing
// held.
class FreeFly : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = test::makeEngine();
        EngineHost(*engine).setDevKeys(devKeys);
        input = &addInput(*engine);
        GameObject& o = engine->scene().createObject("FlyCam");
        o.transform().setPosition({0, 10, 0});
        cam = &o.addComponent<Camera_Movement>();
        stepEngine(*engine, kFrame);  // start
    }
    Transform& tf() { return cam->transform(); }
    void hold(Key k) { input->injectKey(k, true); }

    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    Camera_Movement* cam = nullptr;
    bool devKeys = true;  // the flying camera is a developer's
};

TEST_F(FreeFly, WithoutTheDeveloperKeysTheKeysLeaveItAlone) {
    // The fixture was already built with the switch on, so it has to be built again for the new
    // value to reach the engine.
    devKeys = false;
    SetUp();
    const Vec3 before = tf().position();
    for (Key k : {Key::W, Key::D, Key::E}) hold(k);
    input->injectMouseButton(1, true);
    frames(*engine, 30);
    input->injectMouseMotion({0, 300});
    frames(*engine, 2);
    EXPECT_EQ(tf().position(), before);
    EXPECT_EQ(tf().rotation(), Quat::identity());
}

TEST_F(FreeFly, PitchNeverPassesNinetyDegrees) {
    struct Case {
        float pixelsY;
        float pitch;
        float forwardY;
    };
    // 0.1 axis units per pixel, 5 degrees per unit: 1000 pixels ask for 500 degrees.
    for (Case c : {Case{1000, 90, 1}, Case{-1000, -90, -1}, Case{60, 30, 0.5f}}) {
        // Starts each case at pitch 0; otherwise the third case would add its 30 degrees to the
        // -90 left by the second.
        SetUp();
        input->injectMouseButton(1, true);
        stepEngine(*engine, kFrame);
        input->injectMouseMotion({0, c.pixelsY});
        stepEngine(*engine, kFrame);
        EXPECT_FLOAT_EQ(cam->pitch(), c.pitch) << c.pixelsY;
        // The height of the forward vector is the sine of the pitch: 60 pixels give 6 units, 30
        // degrees and 0.5. A positive motion looks up.
        EXPECT_NEAR(tf().forward().y, c.forwardY, 1e-4f) << c.pixelsY;
        EXPECT_NEAR(tf().eulerAngles().z, 0, 1e-3f);
    }
}

TEST_F(FreeFly, MouseLookOnlyWhileTheRightButtonIsHeld) {
    input->injectMouseMotion({40, 0});
    stepEngine(*engine, kFrame);
    EXPECT_EQ(tf().rotation(), Quat::identity()) << "no button, no look";

    input->injectMouseButton(1, true);
    input->injectMouseMotion({40, 0});
    stepEngine(*engine, kFrame);
    EXPECT_TRUE(cam->amIRotating());
    // 40 pixels x 0.1 x 5 = 20 degrees. A result of 40 would mean that the motion made before the
    // button went down had been saved up.
    EXPECT_NEAR(tf().eulerAngles().y, 20, 1e-3f);
    EXPECT_EQ(tf().position(), Vec3(0, 10, 0)) << "no key held: no movement";

    // The releasing frame turns nothing even though the mouse moved in it.
    input->injectMouseButton(1, false);
    input->injectMouseMotion({40, 40});
    stepEngine(*engine, kFrame);
    EXPECT_FALSE(cam->amIRotating());
    EXPECT_NEAR(tf().eulerAngles().y, 20, 1e-3f);
    EXPECT_FLOAT_EQ(cam->pitch(), 0);
}

TEST_F(FreeFly, ForwardWhilePitchedDownKeepsHeight) {
    tf().setEulerAngles({45, 0, 0});  // looking 45 degrees down
    hold(Key::W);
    frames(*engine, 60);
    EXPECT_FLOAT_EQ(tf().position().y, 10);
    const float seconds = 60 * kFrame;
    // The forward vector is flattened but not stretched back to full length, so pitch costs speed:
    // 15 x 0.707 gives about 10.6 units in the second instead of 15.
    EXPECT_NEAR(tf().position().z, 15 * std::cos(45 * kDeg2Rad) * seconds, 1e-3f);
}

TEST_F(FreeFly, WAndDTogetherAreNotNormalised) {
    hold(Key::W);
    hold(Key::D);
    stepEngine(*engine, kFrame);
    // Each axis gets the full 15 units per second, so the diagonal runs at about 21.2. Normalising
    // the direction would cut both values to 10.6 per second.
    EXPECT_NEAR(tf().position().x, 15 * kFrame, 1e-5f);
    EXPECT_NEAR(tf().position().z, 15 * kFrame, 1e-5f);
}

TEST_F(FreeFly, ShiftBuildsSpeedAndDecaysByHalfEachFrame) {
    hold(Key::LeftShift);
    hold(Key::W);
    frames(*engine, 59);
    // Speed is still building while Shift is held, so it is measured over the last frame alone; an
    // average over the whole second would come out lower than 50.
    float before = tf().position().z;
    stepEngine(*engine, kFrame);  // the 60th frame: one second of held Shift
    EXPECT_NEAR(cam->boost(), 2.0f, 1e-4f);
    EXPECT_NEAR((tf().position().z - before) / kFrame, 50.0, 1e-2);

    input->injectKey(Key::LeftShift, false);
    stepEngine(*engine, kFrame);
    EXPECT_FLOAT_EQ(cam->boost(), 1.0f) << "2 halves to 1, the floor";
    // Taken after the frame that releases Shift, so the next difference covers only a frame with
    // the boost already at its floor. W is still held.
    before = tf().position().z;
    stepEngine(*engine, kFrame);
    EXPECT_NEAR((tf().position().z - before) / kFrame, 15.0, 1e-2) << "back to the normal speed";
}

TEST_F(FreeFly, QLowersELiftsBothCancel) {
    struct Case {
        bool q, e;
        float dy;
    };
    // One frame at 15 units per second is 0.25 units up or down. With both keys held the two moves
    // must sum to zero, so neither key may take priority.
    for (Case c : {Case{true, false, -15 * kFrame}, Case{false, true, 15 * kFrame},
                   Case{true, true, 0}, Case{false, false, 0}}) {
        SetUp();
        if (c.q) hold(Key::Q);
        if (c.e) hold(Key::E);
        stepEngine(*engine, kFrame);
        EXPECT_NEAR(tf().position().y - 10, c.dy, 1e-5f) << c.q << c.e;
        EXPECT_FLOAT_EQ(tf().position().x, 0);
        EXPECT_FLOAT_EQ(tf().position().z, 0);
    }
}

}  // namespace
