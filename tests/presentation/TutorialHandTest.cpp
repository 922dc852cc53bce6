// Tutorial hand: the figure eight about its starting point, and the trail that follows it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/render/TrailRenderer.h"
#include "presentation/infinityTut.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;

namespace {

// Drives the hand component frame by frame and compares its local position with a known centre,
// then checks when its trail appears and how it is cleared. Each test makes its own engine and
// builds hands with makeHand. The path depends on scene time rather than on the moment of
// activation, while the trail's delay counts from the hand's start.
const Vec3 kCentre{1, 2, 3};

struct Hand {
    GameObject* object = nullptr;
    infinityTut* tut = nullptr;
    TrailRenderer* trail = nullptr;
};

Hand makeHand(Engine& e, bool active = true) {
    GameObject& canvas = e.scene().createObject("Canvas");
    // The parent is moved away from the origin so that mixing up local and world positions would
    // show: the hand's centre is at x 1 locally but 51 in the world.
    canvas.transform().setPosition({50, 0, 0});
    GameObject& o = e.scene().createObject("Hand", &canvas.transform());
    o.transform().setLocalPosition(kCentre);
    Hand h{&o, nullptr, nullptr};
    h.trail = &o.addComponent<TrailRenderer>();
    h.trail->setEnabled(false);  // off in the layout
    h.tut = &o.addComponent<infinityTut>();
    h.tut->tr = h.trail->ref<TrailRenderer>();
    o.setActive(active);
    return h;
}

Vec3 offset(const Hand& h) {
    return h.object->transform().localPosition() - kCentre;
}

TEST(TutorialHand, SitsAtItsCentreAtSceneTimeZero) {
    auto e = test::makeEngine();
    Hand h = makeHand(*e);
    // A step of zero length starts the components while scene time stays at 0.
    stepEngine(*e, 0);
    EXPECT_EQ(h.object->transform().localPosition(), kCentre);
    EXPECT_FALSE(h.trail->enabled());
}

TEST(TutorialHand, StaysInsideItsBoxAndHeadsRightAndDownFirst) {
    auto e = test::makeEngine();
    Hand h = makeHand(*e);
    stepEngine(*e, kFrame);
    EXPECT_GT(offset(h).x, 0);
    EXPECT_LT(offset(h).y, 0);

    float maxX = 0, maxY = 0;
    // 600 frames are 10 s, almost eight of the 1.26 s intervals between centre crossings, so
    // sampling at frame times comes close to both extremes.
    for (int i = 0; i < 600; ++i) {
        stepEngine(*e, kFrame);
        Vec3 d = offset(h);
        ASSERT_LE(std::fabs(d.x), 3.0f + 1e-5f);
        ASSERT_LE(std::fabs(d.y), 1.0f + 1e-5f);
        ASSERT_EQ(d.z, 0.0f);
        maxX = std::max(maxX, std::fabs(d.x));
        maxY = std::max(maxY, std::fabs(d.y));
    }
    EXPECT_GT(maxX, 2.99f);
    EXPECT_GT(maxY, 0.99f);
}

TEST(TutorialHand, CrossesItsCentreEveryTwoPiOverFiveSeconds) {
    auto e = test::makeEngine();
    Hand h = makeHand(*e);
    stepEngine(*e, 0);
    const double period = 2 * kPi / 5;
    for (double t : {period, 2 * period, 3 * period})
        EXPECT_LT((h.tut->figurePoint(t) - kCentre).length(), 1e-5f) << t;
    // Halfway between two crossings, at about 0.63 s, the hand is at its full reach of 3 to the
    // right.
    EXPECT_NEAR((h.tut->figurePoint(period / 2) - kCentre).x, 3.0f, 1e-5f);
}

TEST(TutorialHand, LateActivationStartsPartWayAndShowsTheTrailAfterItsDelay) {
    auto e = test::makeEngine();
    Hand early = makeHand(*e);
    Hand late = makeHand(*e, false);
    frames(*e, 120);  // 2 s
    late.object->setActive(true);
    stepEngine(*e, kFrame);
    // Same phase as a hand that was active all along, not the centre.
    EXPECT_TRUE(approx(late.object->transform().localPosition(),
                       early.object->transform().localPosition(), 1e-5f));
    EXPECT_GT(offset(late).length(), 0.1f);

    // The step that activated the hand counts as time 0 for the delay: two more frames make 0.033
    // s, the third makes 0.05 s.
    EXPECT_FALSE(late.trail->enabled());
    frames(*e, 2);
    EXPECT_FALSE(late.trail->enabled()) << "0.033 s after start";
    stepEngine(*e, kFrame);
    EXPECT_TRUE(late.trail->enabled()) << "0.05 s after start";
}

TEST(TutorialHand, ReactivationKeepsTheCentreAndTheTrail) {
    auto e = test::makeEngine();
    Hand h = makeHand(*e);
    frames(*e, 10);
    ASSERT_TRUE(h.trail->enabled());
    h.object->setActive(false);
    frames(*e, 5);
    h.object->setActive(true);
    frames(*e, 10);
    // The hand was switched off away from its centre. Taking the centre again from that position
    // would shift the whole figure with every activation.
    EXPECT_EQ(h.tut->centre(), kCentre);
    EXPECT_TRUE(h.trail->enabled());
}

TEST(TutorialHand, ClearingTheTrailRestoresItsLifetime) {
    auto e = test::makeEngine();
    Hand h = makeHand(*e);
    // A value of its own shows that the earlier lifetime is put back, not a fixed one.
    h.trail->time = 0.7f;
    frames(*e, 30);
    ASSERT_FALSE(h.trail->points().empty());
    h.tut->startRoutine(h.tut->initLineRenderer());
    // The routine runs up to its first wait inside startRoutine, so the lifetime is already -1
    // before any step. The next frame drops the old points, and the lifetime returns within the
    // six frames after that.
    EXPECT_FLOAT_EQ(h.trail->time, -1);
    stepEngine(*e, kFrame);
    EXPECT_TRUE(h.trail->points().empty());
    frames(*e, 6);
    EXPECT_FLOAT_EQ(h.trail->time, 0.7f);
}

}  // namespace
