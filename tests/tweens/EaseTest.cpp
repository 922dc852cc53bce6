// Easing curves: fixed ends, a few known middles, the out-back overshoot, and names.
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

using namespace hewn;

namespace {

// The loop casts each integer from 0 up to InOutBounce, so it covers the whole enum just as long
// as the values have no gaps and InOutBounce stays last. A curve added after it would be skipped
// here and in the name round trip at the end.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(easeName(e));
        EXPECT_NEAR(ease(e, 0), 0, 1e-5);
        EXPECT_NEAR(ease(e, 1), 1, 1e-5);
        EXPECT_NEAR(ease(e, -0.5f), 0, 1e-5) << "clamped below";
        EXPECT_NEAR(ease(e, 1.5f), 1, 1e-5) << "clamped above";
    }
}

// Each value follows from the curve's formula: in-out quad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and
// out-cubic at 0.5 is 1 - 0.5 cubed = 0.875. Out-bounce first touches the end at 1 / 2.75.
TEST(Ease, KnownMiddles) {
    struct Case {
        Ease e;
        float t, want;
    } cases[] = {
        {Ease::Linear, 0.5f, 0.5f},    {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},  {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f}, {Ease::OutBounce, 1 / 2.75f, 1.0f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(ease(c.e, c.t), c.want, 1e-5) << easeName(c.e) << " at " << c.t;
}

TEST(Ease, OutBackOvershootsByAboutTenPercentThenSettles) {
    float peak = 0, peakAt = 0;
    // Steps of 0.001 place the peak more finely than the 0.01 allowed for its time.
    for (int i = 0; i <= 1000; ++i) {
        float t = i / 1000.0f, v = ease(Ease::OutBack, t);
        if (v > peak) peak = v, peakAt = t;
    }
    EXPECT_NEAR(peak, 1.1f, 0.002f);
    EXPECT_NEAR(peakAt, 0.58f, 0.01f);
    EXPECT_GT(ease(Ease::OutBack, 0.9f), 1.0f) << "still above the end just before it";
    EXPECT_LT(ease(Ease::InBack, 0.2f), 0.0f) << "in-back dips below the start";
    // With an overshoot of 0, out-back reduces to out-cubic, 0.875 here.
    EXPECT_NEAR(ease(Ease::OutBack, 0.5f, 0), ease(Ease::OutCubic, 0.5f), 1e-5) << "no overshoot";
}

TEST(Ease, NamesInTheUsualSpellings) {
    struct Case {
        const char* name;
        std::optional<Ease> want;
    } cases[] = {
        {"linear", Ease::Linear},
        {"Linear", Ease::Linear},
        {"out-back", Ease::OutBack},
        {"OutBack", Ease::OutBack},
        {"easeOutBack", Ease::OutBack},
        {"in_out_quad", Ease::InOutQuad},
        {"InOutBounce", Ease::InOutBounce},
        {"outback ", Ease::OutBack},
        {"", std::nullopt},
        {"wobble", std::nullopt},
        {"ease", std::nullopt},
    };
    // Case, separators, an "ease" prefix and a trailing space are all accepted, but the prefix
    // alone names no curve.
    for (auto& c : cases) EXPECT_EQ(easeFromName(c.name), c.want) << "'" << c.name << "'";
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i)
        EXPECT_EQ(easeFromName(easeName(static_cast<Ease>(i))), static_cast<Ease>(i));
}

}  // namespace
