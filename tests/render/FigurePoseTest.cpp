// Figure poses: state names pick the motion, clips held at their end stay there, and blending
// runs from one pose to the other.
#include <gtest/gtest.h>

#include "platform/animation/FigurePose.h"

using namespace hewn;

// Samples poses as plain values, without an engine: figurePose takes a motion and a position in
// its clip, where 1 is the end, and blendPoses mixes two results by a weight. State names come in
// mixed case and several lead to one motion; an empty name, or an unknown one such as "Wave",
// falls back to Idle.
TEST(FigurePose, StateNamesPickTheirMotion) {
    struct Case {
        const char* state;
        FigureMotion motion;
    };
    const Case cases[] = {{"Idle", FigureMotion::Idle},   {"Move", FigureMotion::Run},
                          {"run", FigureMotion::Run},     {"cutting", FigureMotion::Chop},
                          {"Attack", FigureMotion::Chop}, {"hit", FigureMotion::Hit},
                          {"Falling", FigureMotion::Hit}, {"victory", FigureMotion::Victory},
                          {"", FigureMotion::Idle},       {"Wave", FigureMotion::Idle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(figureMotionOf(c.state), c.motion);
    }
}

// The figure is down halfway through; at 1 both lean and lift are back to zero, so holding the end
// leaves it upright.
TEST(FigurePose, AKnockDownLiesOnTheGroundAndEndsStanding) {
    FigurePose down = figurePose(FigureMotion::Hit, 0.5f);
    FigurePose end = figurePose(FigureMotion::Hit, 1.0f);
    EXPECT_LT(down.lean, -80);  // on its back
    EXPECT_NEAR(end.lean, 0, 1e-3f);
    EXPECT_NEAR(end.lift, 0, 1e-3f);
}

TEST(FigurePose, TheChopStrikesForwardAfterItsWindUp) {
    FigurePose windUp = figurePose(FigureMotion::Chop, 0.5f);
    FigurePose strike = figurePose(FigureMotion::Chop, 0.7f);
    EXPECT_GT(windUp.armRightPitch, 140);  // overhead
    EXPECT_LT(strike.armRightPitch, 60);   // down in front
}

TEST(FigurePose, BlendingGoesFromOnePoseToTheOther) {
    FigurePose a = figurePose(FigureMotion::Idle, 0.0f);
    FigurePose b = figurePose(FigureMotion::Victory, 0.25f);
    // Weights 0 and 1 must give back the inputs, or a transition would jump where it starts or
    // ends.
    EXPECT_FLOAT_EQ(blendPoses(a, b, 0).armLeftRoll, a.armLeftRoll);
    EXPECT_FLOAT_EQ(blendPoses(a, b, 1).armLeftRoll, b.armLeftRoll);
    EXPECT_FLOAT_EQ(blendPoses(a, b, 0.5f).lift, (a.lift + b.lift) / 2);
}
