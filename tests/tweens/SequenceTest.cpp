// Sequences: appended members in order, joined ones together, delays along the timeline, and one
// completion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "tweens/TweenFixture.h"

using namespace hewn;

namespace {

using Sequences = test::TweenTest;

// The timeline is 0 to 0.5 s for the move and the joined scale, then 0.5 to 0.75 s for the move
// up. The join therefore adds nothing to the duration. The log records the order of completions
// and the counter shows that the sequence's own one fires once.
TEST_F(Sequences, AppendsRunInOrderJoinsTogetherAndTheCompletionFiresOnce) {
    GameObject& coin = object("coin");
    std::vector<std::string> log;
    int done = 0;
    TweenSequence& s = tweens.sequence();
    s.append(tweens.moveLocal(coin.transform(), {100, 0, 0}, 0.5f)
                 .setEase(Ease::Linear)
                 .onComplete([&] { log.push_back("out"); }))
        .join(tweens.scale(coin.transform(), 2.0f, 0.5f).setEase(Ease::Linear).onComplete([&] {
            log.push_back("grow");
        }))
        .append(tweens.moveLocal(coin.transform(), {100, 50, 0}, 0.25f)
                    .setEase(Ease::Linear)
                    .onComplete([&] { log.push_back("up"); }))
        .onComplete([&] {
            log.push_back("done");
            ++done;
        });
    EXPECT_DOUBLE_EQ(s.duration(), 0.75);

    // At 0.25 s, 15 of the first step's 30 frames have passed, so x is 50 and the scale is halfway
    // from 1 to 2.
    run(0.25);  // both halves of the first step run side by side
    EXPECT_NEAR(coin.transform().localPosition().x, 100.0f * 15 / 30, 1e-3);
    EXPECT_NEAR(coin.transform().localScale().x, 1.5f, 1e-3);
    EXPECT_EQ(coin.transform().localPosition().y, 0) << "the appended move waits";

    // The second move is 0.1 s into its 0.25 s, which is 0.4 of 50, so y is 20. Both members of
    // the first step have completed, in the order they were added.
    run(0.35);  // 0.6 s: the second move started from where the first ended
    EXPECT_EQ(coin.transform().localPosition().x, 100);
    EXPECT_NEAR(coin.transform().localPosition().y, 20, 1e-3);
    EXPECT_EQ(log, (std::vector<std::string>{"out", "grow"}));

    // Runs to 1.6 s, well past the end at 0.75 s, so a repeated completion would show up in the
    // log and the count.
    run(1.0);
    EXPECT_EQ(coin.transform().localPosition(), (Vec3{100, 50, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"out", "grow", "up", "done"}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// Two moves of 0.1 s each fit into a single step of 0.5 s. Both must still run, in order, within
// that step.
TEST_F(Sequences, ALongFrameStillFinishesEachMemberBeforeTheNextStarts) {
    GameObject& o = object();
    std::vector<float> startsAt;
    tweens.sequence()
        .append(tweens.moveX(o.transform(), 3, 0.1f))
        .append(tweens.moveX(o.transform(), 7, 0.1f).onUpdate([&] {
            // Keeps only the first update's position. A value between 3 and 7 would mean the
            // second move was not taken straight to its end.
            if (startsAt.empty()) startsAt.push_back(o.transform().position().x);
        }));
    stepEngine(*engine, 0.5);  // jumps over the whole timeline
    EXPECT_EQ(o.transform().position().x, 7);
    ASSERT_EQ(startsAt.size(), 1u);
    EXPECT_EQ(startsAt[0], 7) << "evaluated at its end at once, starting from 3";
}

// The inner delay belongs to the scale and the outer one to the sequence, so they add up: the move
// runs from 0.25 to 0.75 s and the scale from 0.45 to 0.95 s.
TEST_F(Sequences, MemberDelaysShiftThemAlongTheTimelineAndTheStartDelayHoldsEverything) {
    GameObject& o = object();
    tweens.sequence()
        .append(tweens.moveLocalX(o.transform(), 10, 0.5f).setEase(Ease::Linear))
        .join(tweens.scale(o.transform(), 3.0f, 0.5f).setEase(Ease::Linear).setDelay(0.2))
        .setDelay(0.25);
    run(0.25);
    EXPECT_EQ(o.transform().localPosition().x, 0) << "start delay";
    // At 0.45 s the move is 0.2 s into its 0.5 s, so x is about 4, while the scale is only just
    // due to start.
    run(0.2);
    EXPECT_NEAR(o.transform().localPosition().x, 4, 0.2);
    EXPECT_EQ(o.transform().localScale().x, 1) << "the joined scale starts 0.2 s after the move";
    // At 0.7 s the scale is halfway from 1 to 3.
    run(0.25);
    EXPECT_NEAR(o.transform().localScale().x, 2, 0.1);
    run(0.5);
    EXPECT_EQ(o.transform().localScale().x, 3);
}

// The move ends at 0.2 s and the interval lasts until 0.5 s, where the appended callback sits. The
// inserted callback takes an absolute time, so it fires first although it is added last.
TEST_F(Sequences, CallbacksAndIntervalsSitOnTheTimeline) {
    GameObject& o = object();
    std::vector<std::string> log;
    tweens.sequence()
        .append(tweens.moveX(o.transform(), 1, 0.2f).onComplete([&] { log.push_back("move"); }))
        .appendInterval(0.3)
        .appendCallback([&] { log.push_back("after the wait"); })
        .insertCallback(0.1, [&] { log.push_back("at 0.1"); });
    // Stops at 0.4 s, inside the interval, to show that the appended callback waits for it.
    run(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"at 0.1", "move"}));
    run(0.2);
    EXPECT_EQ(log.back(), "after the wait");
}

TEST_F(Sequences, ASequenceWhoseMemberTargetIsDestroyedEndsQuietly) {
    GameObject& coin = object("coin");
    GameObject& counter = object("counter");
    int credited = 0;
    tweens.sequence()
        .append(tweens.moveLocal(coin.transform(), {0, 100, 0}, 0.4f).setEase(Ease::OutBack))
        .append(tweens.move(coin.transform(), counter.transform().position(), 0.3f))
        .onComplete([&] { ++credited; });
    // At 0.5 s the first move, which ends at 0.4 s, is over and the second is 0.1 s under way, so
    // the target disappears in the middle of a member.
    run(0.5);
    engine->scene().destroy(coin);
    // The sequence would have ended at 0.7 s. Running to 1.5 s shows that its completion is
    // dropped, not just late, and that nothing stays active.
    run(1);
    EXPECT_EQ(credited, 0);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(Sequences, ATweenGoesIntoOneSequenceBeforeItStartsOnly) {
    GameObject& o = object();
    Tween& started = tweens.moveX(o.transform(), 1, 1);
    // One frame is enough to start the first tween, which makes it unfit for a sequence; the
    // second is created afterwards and has not started.
    frame();
    Tween& fresh = tweens.moveY(o.transform(), 1, 1);
    TweenSequence& a = tweens.sequence();
    a.append(started).append(fresh);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_TRUE(engine->log().contains("already started"));
    TweenSequence& b = tweens.sequence();
    // No frame has passed since the second tween was created, so it is refused for its membership
    // in the first sequence and not for having started.
    b.append(fresh);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(engine->log().contains("already in a sequence"));
}

// Of the three callbacks only the one on the kept object may fire. The call without a target is
// dropped as well.
TEST_F(Sequences, TweensOfAnUnloadedSceneEndWithItButThoseOnSurvivorsGoOn) {
    GameObject& local = object("local");
    GameObject& kept = object("kept");
    engine->scene().keepOnLoad(kept);
    int fired = 0;
    tweens.moveX(local.transform(), 1, 1).onComplete([&] { ++fired; });
    tweens.moveX(kept.transform(), 1, 1).onComplete([&] { ++fired; });
    tweens.delayedCall(0.5, [&] { ++fired; });  // no target: its callback may reach the old scene
    run(0.2);
    // Only the tweens are told of the unload; both objects still exist, so the local tween ends
    // because of this call and not because its target was destroyed.
    tweens.sceneUnloading(*engine);
    // Reaches 1.2 s, past the delayed call's 0.5 s and the moves' 1 s, so whatever survived has
    // had time to fire.
    run(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(kept.transform().position().x, 1);
}

}  // namespace
