// The figure's motions: idle bob, run swing, chop swing, knock-down tumble, victory jump.
#include "platform/animation/FigurePose.h"

#include <cctype>
#include <cmath>
#include <string>

namespace hewn {

namespace {
bool has(const std::string& s, const char* word) {
    return s.find(word) != std::string::npos;
}

// Eases in and out: the slope is 0 at both ends, so motions built from it start and stop without a
// jerk. 0.25 gives 0.0625 * 2.5 = 0.156.
float smooth(float t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
// 0 -> 1 over [a, b].
float ramp(float t, float a, float b) {
    // Needs a < b. It stays 0 before a and 1 after b, so ramps can be summed to chain the stages
    // of a motion.
    return smooth((t - a) / (b - a));
}
}  // namespace

// Matches parts of words, and the order of the tests decides when a name fits several: "RunHit" is
// a Hit. Names that fit none stand idle.
FigureMotion figureMotionOf(std::string_view stateName) {
    std::string s(stateName);
    // `std::tolower` is undefined for negative values, which a plain char may hold, hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (has(s, "victory") || has(s, "win") || has(s, "dance")) return FigureMotion::Victory;
    if (has(s, "hit") || has(s, "fall") || has(s, "knock")) return FigureMotion::Hit;
    if (has(s, "chop") || has(s, "cut") || has(s, "attack")) return FigureMotion::Chop;
    if (has(s, "run") || has(s, "move") || has(s, "walk")) return FigureMotion::Run;
    return FigureMotion::Idle;
}

FigurePose figurePose(FigureMotion motion, float phase) {
    // A clip held at its end stays at 1; looping phases past 1 wrap.
    float u = phase > 1 ? phase - std::floor(phase) : clamp01(phase);
    // One full turn per phase, so poses built from sines of w end where they began and loop
    // without a jump.
    float w = 2 * kPi * u;
    FigurePose p;
    switch (motion) {
        case FigureMotion::Idle:
            p.lift = 0.03f * std::sin(w);
            p.armLeftRoll = 8 + 3 * std::sin(w);
            p.armRightRoll = 8 + 3 * std::sin(w);
            p.armRightPitch = 20;  // the axe rests forward
            p.headNod = 3 * std::sin(w + 1);
            break;
        case FigureMotion::Run:
            // The absolute value gives two bounces per cycle, one for each stride.
            p.lift = 0.07f * std::fabs(std::sin(w));
            p.lean = 12;
            // Legs swing in opposition, and each arm against the leg on its side: at a quarter
            // phase the left leg is at 38, the right at -38, the left arm at -40 and the right at
            // 55.
            p.legLeftPitch = 38 * std::sin(w);
            p.legRightPitch = -38 * std::sin(w);
            p.armLeftPitch = -40 * std::sin(w);
            p.armRightPitch = 25 + 30 * std::sin(w);
            p.armLeftRoll = p.armRightRoll = 10;
            break;
        case FigureMotion::Chop: {
            // Slow wind-up over the shoulder, a fast strike, a short recovery.
            float up = ramp(u, 0.0f, 0.5f), down = ramp(u, 0.55f, 0.68f),
                  back = ramp(u, 0.8f, 1.0f);
            // The ramps add up in turn: 20 at the start, 160 when wound up, 40 after the strike
            // and 20 again at the end. The factors of lean and twist also sum to 0, so the swing
            // ends in the pose it began with.
            float arm = 20 + 140 * up - 120 * down - 20 * back;
            p.armRightPitch = arm;
            p.armLeftPitch = arm * 0.8f;
            p.armLeftRoll = p.armRightRoll = 6;
            p.lean = -8 * up + 20 * down - 12 * back;
            p.twist = -15 * up + 15 * down;
            p.legLeftPitch = 12;
            p.legRightPitch = -12;
            break;
        }
        case FigureMotion::Hit: {
            // Knocked back onto the ground, a moment lying there, back on the feet.
            float fall = ramp(u, 0.0f, 0.25f), rise = ramp(u, 0.75f, 1.0f);
            // 1 while lying and 0 at both ends, so every term scaled by it returns to standing.
            // The sine in the lift adds a short hop that peaks at phase 0.1 and is over by 0.2.
            float down = fall * (1 - rise);
            p.lean = -85 * down;
            // Lying on its back, the body rests on the ground rather than sinking into it.
            p.lift = 0.24f * down + 0.15f * std::sin(kPi * ramp(u, 0.0f, 0.2f));
            p.armLeftRoll = p.armRightRoll = 10 + 60 * down;
            p.armLeftPitch = p.armRightPitch = 30 * down;
            p.legLeftPitch = 25 * down;
            p.legRightPitch = 10 * down;
            p.headNod = -20 * down;
            break;
        }
        case FigureMotion::Victory:
            p.lift = 0.45f * std::fabs(std::sin(w));
            // The arms wave at twice the rate of w, once for each of the two jumps in a cycle.
            p.armLeftRoll = p.armRightRoll = 150 + 15 * std::sin(2 * w);
            p.legLeftPitch = -15 * std::fabs(std::sin(w));
            p.legRightPitch = 15 * std::fabs(std::sin(w));
            p.headNod = -10;
            break;
    }
    return p;
}

// A weight of 0 gives a and 1 gives b. Fields are mixed one by one, so a field added to the pose
// must be added here too, or it keeps its default during fades.
FigurePose blendPoses(const FigurePose& a, const FigurePose& b, float weight) {
    float t = clamp01(weight);
    auto m = [t](float x, float y) { return lerpf(x, y, t); };
    FigurePose p;
    p.lift = m(a.lift, b.lift);
    p.lean = m(a.lean, b.lean);
    p.twist = m(a.twist, b.twist);
    p.armLeftPitch = m(a.armLeftPitch, b.armLeftPitch);
    p.armRightPitch = m(a.armRightPitch, b.armRightPitch);
    p.armLeftRoll = m(a.armLeftRoll, b.armLeftRoll);
    p.armRightRoll = m(a.armRightRoll, b.armRightRoll);
    p.legLeftPitch = m(a.legLeftPitch, b.legLeftPitch);
    p.legRightPitch = m(a.legRightPitch, b.legRightPitch);
    p.headNod = m(a.headNod, b.headNod);
    return p;
}

}  // namespace hewn
