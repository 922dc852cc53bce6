// Single tweens: timing, zero durations, punches and shakes, rotations, snapping, and targets
// that go away.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "tweens/TweenFixture.h"

using namespace hewn;

namespace {

using TweenTiming = test::TweenTest;

// The frame that follows the call already counts, so the tween is one frame further on than a
// count from the next frame would give.
TEST_F(TweenTiming, AMoveMadeBeforeTheTweenPhaseAdvancesInThatFrame) {
    GameObject& o = object();
    tweens.move(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    frame();
    EXPECT_NEAR(o.transform().position().x, 10.0f / 60, 1e-4);
    // 1 + 30 frames give 31/60 of the way.
    run(0.5);
    EXPECT_NEAR(o.transform().position().x, 10.0f * 31 / 60, 1e-3);
    // The 61st frame passes the 1 s mark, and x must land on exactly 10 rather than go beyond it.
    run(0.5);
    EXPECT_EQ(o.transform().position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// A duration of 0 still waits for the scheduler: the scale stays 3 after the call and becomes 1 in
// the next frame. The further 30 frames check that the completion does not repeat.
TEST_F(TweenTiming, DurationZeroAppliesAtTheNextUpdateAndCompletesOnce) {
    GameObject& o = object();
    o.transform().setLocalScale({3, 3, 3});
    int done = 0;
    tweens.scale(o.transform(), 1.0f, 0).onComplete([&] { ++done; });
    EXPECT_EQ(o.transform().localScale(), (Vec3{3, 3, 3})) << "nothing before the update";
    frame();
    EXPECT_EQ(o.transform().localScale(), (Vec3{1, 1, 1}));
    run(0.5);
    EXPECT_EQ(done, 1);
}

// Both tweens run in the same frame, and the punch must read its start after the instant scale has
// been applied. If it took its start when it was made, it would swing around 2 and end there.
TEST_F(TweenTiming, ScaleToOneAtOnceThenPunchStartsTheSwingFromOne) {
    GameObject& o = object();
    o.transform().setLocalScale({2, 2, 2});
    tweens.scale(o.transform(), 1.0f, 0);
    tweens.punchScale(o.transform(), {0.2f, 0.2f, 0.2f}, 0.5f, 10, 1);
    frame();
    // After one frame the scale has left 1 but stays within the punch strength of 0.2.
    EXPECT_GT(o.transform().localScale().x, 1.0f);
    EXPECT_LT(o.transform().localScale().x, 1.2f + 1e-5f);
    run(0.5);
    EXPECT_EQ(o.transform().localScale(), (Vec3{1, 1, 1}));
}

// The start is read when the delay ends, not when the tween is made, so a change made during the
// delay is kept as the new starting point.
TEST_F(TweenTiming, DelayHoldsTheStartAndTheStartValueIsTakenAfterIt) {
    GameObject& o = object();
    tweens.moveLocalY(o.transform(), 5, 0.5f).setDelay(0.5).setEase(Ease::Linear);
    run(0.25);
    o.transform().setLocalPosition({1, 1, 1});  // moved by someone else during the delay
    // This completes the 0.5 s delay, and the position set from outside must still be intact.
    run(0.25);
    EXPECT_EQ(o.transform().localPosition(), (Vec3{1, 1, 1}));
    // 0.25 s of the 0.5 s move: 1 + (5 - 1) * 0.5 = 3.
    run(0.25);
    EXPECT_NEAR(o.transform().localPosition().y, 3, 1e-3) << "halfway from 1 to 5";
    EXPECT_EQ(o.transform().localPosition().x, 1) << "other axes untouched";
    run(0.3);
    EXPECT_EQ(o.transform().localPosition().y, 5);
}

// The table serves two calls. In the shake rows the elasticity column is passed as shakePosition's
// fifth argument, which is why it holds 90 and 30 there, and fadeOut is used by the shake rows
// alone.
TEST_F(TweenTiming, PunchesAndShakesEndWhereTheyBegan) {
    struct Case {
        const char* what;
        float duration;
        int vibrato;
        float elasticity;
        bool fadeOut;
    } cases[] = {
        {"punch scale", 0.5f, 10, 1, true},         {"punch scale, stiff", 0.5f, 3, 0, true},
        {"punch scale, long", 1.3f, 7, 0.5f, true}, {"shake, fading", 0.2f, 10, 90, true},
        {"shake, steady", 0.7f, 14, 30, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = object();
        Vec3 start{1.5f, 2, -3};
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test on the case name.
        bool shake = std::string(c.what).rfind("shake", 0) == 0;
        float reach = 0;
        if (shake) {
            o.transform().setLocalPosition(start);
            tweens.shakePosition(o.transform(), c.duration, 0.2f, c.vibrato, c.elasticity, false,
                                 c.fadeOut);
        } else {
            o.transform().setLocalScale(start);
            tweens.punchScale(o.transform(), {0.2f, 0.4f, 0}, c.duration, c.vibrato, c.elasticity);
        }
        // Reads the property that this case animates, so the checks below serve both kinds.
        auto value = [&] {
            return shake ? o.transform().localPosition() : o.transform().localScale();
        };
        // Stops at least a frame before the end, 29 frames for 0.5 s, so that reach is measured
        // while the motion is still going on.
        for (int f = 0; f < static_cast<int>(c.duration * 60) - 1; ++f) {
            frame();
            reach = std::max(reach, (value() - start).length());
        }
        EXPECT_GT(reach, 0.01f) << "it moved";
        // The limit is the length of the strength vector: about 0.447 for (0.2, 0.4, 0), or 0.2
        // for a shake.
        EXPECT_LE(reach, (shake ? 0.2f : Vec3{0.2f, 0.4f, 0}.length()) + 1e-4f)
            << "never past its strength";
        // Six more frames carry every case past its end, including a frame count that was cut down
        // by the cast to int.
        run(0.1);
        EXPECT_TRUE(approx(value(), start, 1e-5f));
    }
}

// From 350 to 10 degrees the short way is 20 degrees up through 360. The long way would be 340
// degrees down and would pass 180 at the halfway point.
TEST_F(TweenTiming, RotationsTakeTheShortWayRound) {
    GameObject& o = object();
    o.transform().setLocalEulerAngles({0, 350, 0});
    tweens.rotateLocal(o.transform(), {0, 10, 0}, 1.0f).setEase(Ease::Linear);
    run(0.5);
    float yaw = o.transform().localEulerAngles().y;
    // Halfway lies right on the wrap, where the angle may read as just above 0 or just below 360,
    // so both are accepted.
    EXPECT_TRUE(std::fabs(yaw) < 0.5f || std::fabs(yaw - 360) < 0.5f) << yaw;
    run(0.5);
    EXPECT_NEAR(o.transform().localEulerAngles().y, 10, 1e-3);
}

TEST_F(TweenTiming, MovesSnapToWholeUnitsOnlyWhenAsked) {
    GameObject& a = object("a");
    GameObject& b = object("b");
    tweens.move(a.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    tweens.move(b.transform(), {10, 0, 0}, 1.0f, true).setEase(Ease::Linear);
    // 21 frames put the plain move at 10 * 21 / 60 = 3.5, as far from a whole number as it can be.
    // A time such as 0.3 s would put it at 3, and the two moves could not be told apart.
    run(0.35);
    EXPECT_NE(a.transform().position().x, std::round(a.transform().position().x));
    EXPECT_EQ(b.transform().position().x, std::round(b.transform().position().x));
}

TEST_F(TweenTiming, TheDefaultEaseIsOutQuadAndCanBeChanged) {
    GameObject& o = object();
    EXPECT_EQ(tweens.defaultEase(), Ease::OutQuad);
    tweens.moveX(o.transform(), 1, 1.0f);
    run(0.5);
    EXPECT_NEAR(o.transform().position().x, ease(Ease::OutQuad, 0.5f), 1e-4);
    // The next move is made after this change and must pick up the new default without a setEase
    // call.
    tweens.setDefaultEase(Ease::Linear);
    EXPECT_EQ(tweens.moveX(o.transform(), 0, 1).easeType(), Ease::Linear);
}

// The object goes once in mid-flight and once before its tween has had an update. In both cases
// neither callback may run afterwards, and the Ref must turn false.
TEST_F(TweenTiming, ATweenOnADestroyedObjectEndsQuietly) {
    struct Case {
        const char* what;
        bool destroyFirst;  // destroyed before the tween's first update
    } cases[] = {{"destroyed mid-way", false}, {"destroyed before it started", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = object();
        int done = 0, updates = 0;
        // The callbacks refer to counters that live for one pass of the loop, so a tween that
        // outlived its pass would write to variables that are gone.
        Ref<Tween> t = tweens.move(o.transform(), {5, 5, 5}, 0.5f)
                           .onComplete([&] { ++done; })
                           .onUpdate([&] { ++updates; })
                           .ref();
        if (!c.destroyFirst) run(0.2);
        // 0 when the object is destroyed first, otherwise the number of updates so far.
        int before = updates;
        engine->scene().destroy(o);
        run(1.0);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(updates, before) << "never touched again";
        EXPECT_FALSE(t) << "and gone";
    }
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// Both lambdas hold a raw pointer to the component, so a call after its destruction would touch
// freed memory. Passing the component as the TweenTarget is what ties the tween to its life.
TEST_F(TweenTiming, AValueTweenNeverCallsItsSetterOnceItsComponentIsDestroyed) {
    struct Holder : Component {
        float v = 0;
    };
    GameObject& o = object();
    auto* h = &o.addComponent<Holder>();
    int sets = 0;
    tweens.to([h] { return h->v; }, [h, &sets](float x) { h->v = x, ++sets; }, 1.0f, 1.0f,
              TweenTarget(*h));
    run(0.25);
    int before = sets;
    // Just the component is destroyed and its object stays, so watching the object alone would not
    // end this tween.
    engine->scene().destroy(*h);
    run(1.0);
    EXPECT_EQ(sets, before);
}

// A plain kill leaves the object where it is and skips the completion. With true, the tween jumps
// to its end and its completion fires. Each call returns how many tweens it ended.
TEST_F(TweenTiming, KillByTargetAndComplete) {
    GameObject& a = object("a");
    GameObject& b = object("b");
    int doneA = 0, doneB = 0;
    tweens.moveX(a.transform(), 4, 1).onComplete([&] { ++doneA; });
    tweens.moveX(b.transform(), 4, 1).onComplete([&] { ++doneB; });
    // A quarter of the way in, so neither move has reached 4 by itself.
    run(0.25);
    EXPECT_EQ(tweens.kill(a), 1);
    EXPECT_EQ(tweens.kill(b, true), 1);
    EXPECT_EQ(b.transform().position().x, 4) << "completed at once";
    run(1);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    EXPECT_LT(a.transform().position().x, 4);
}

// Both zero-length tweens finish in the same frame, and the one that throws was made first. The
// second completion shows that the exception did not stop the rest of the update.
TEST_F(TweenTiming, ACallbackThatThrowsIsReportedAndTheFrameGoesOn) {
    GameObject& o = object();
    int later = 0;
    tweens.moveX(o.transform(), 1, 0).onComplete([] { throw std::runtime_error("boom"); });
    tweens.moveY(o.transform(), 1, 0).onComplete([&] { ++later; });
    frame();
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(engine->log().contains("boom"));
}

TEST_F(TweenTiming, AnUnknownEaseNameWarnsAndKeepsTheCurve) {
    GameObject& o = object();
    // setEase takes either an enum value or a name. The unknown name must leave the InQuad that
    // was set just before it, not fall back to the default.
    Tween& t = tweens.moveX(o.transform(), 1, 1).setEase(Ease::InQuad).setEase("wobbly");
    EXPECT_EQ(t.easeType(), Ease::InQuad);
    EXPECT_TRUE(engine->log().contains("wobbly"));
    EXPECT_EQ(tweens.moveX(o.transform(), 1, 1).setEase("out-back").easeType(), Ease::OutBack);
}

}  // namespace
