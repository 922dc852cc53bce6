// Penner easing curves and their names.
#include "platform/tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace hewn {
namespace {

// Turns linear progress into eased progress and translates between curves and their names. ease()
// clamps its input once and then picks a formula, so the helpers for powers, elastic, back and
// bounce rely on receiving t within [0, 1]. Most in-out curves are two half-size pieces that meet
// at 0.5. Name lookup runs over one constant table in both directions, with spelling differences
// removed from both sides before comparing. There is no mutable state, so calls do not depend on
// each other.
constexpr float kPiF = 3.14159265358979323846f;

// Four parabolas of equal steepness n, each shifted to its own centre and raised by a constant so
// that neighbours meet at 1. For t = 0.5 the second arc applies: t becomes 0.5 - 1.5 / 2.75 =
// -0.04545, and n * t * t + 0.75 gives 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float inPow(float t, int p) {
    return std::pow(t, static_cast<float>(p));
}
float outPow(float t, int p) {
    return 1 - std::pow(1 - t, static_cast<float>(p));
}
// The factor 2^(p-1) makes the halves meet. With p = 3 and t = 0.5, the first formula gives 4 *
// 0.125 = 0.5 and the second 1 - 1 / 2 = 0.5.
float inOutPow(float t, int p) {
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(p - 1)) * std::pow(t, static_cast<float>(p))
                    : 1 - std::pow(-2 * t + 2, static_cast<float>(p)) / 2;
}

float elastic(Ease e, float t) {
    // The ends are pinned because the decaying sine does not vanish there: OutElastic at t = 1
    // would give about 1.0005 instead of 1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float c4 = 2 * kPiF / 3, c5 = 2 * kPiF / 4.5f;
    switch (e) {
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        // ease() passes only the three elastic curves, so this is InOutElastic.
        default:
            return t < 0.5f
                       ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                       : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5) / 2 + 1;
    }
}

float back(Ease e, float t, float s) {
    // Using s + 1 for the cubic term makes the curve end on 1 whatever the overshoot: InBack at t
    // = 1 is (s + 1) - s. An overshoot of 0 leaves a plain cubic.
    float c3 = s + 1;
    switch (e) {
        case Ease::InBack:
            return c3 * t * t * t - s * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + c3 * u * u * u + s * u * u;
        }
        default: {
            // Both halves must use the same scaled overshoot; at t = 0.5 it then cancels out and
            // each formula gives 0.5.
            float c2 = s * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        }
    }
}

struct Named {
    Ease ease;
    const char* name;
};
// A new Ease value needs a row here and a larger array size. A size larger than the number of rows
// would leave entries with a null name, which easeFromName would then read.
constexpr std::array<Named, 31> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

// "easeOut-Back" -> "outback".
std::string squash(std::string_view s) {
    // Lower-casing comes first so that the prefix test below catches "Ease", "ease" and "EASE"
    // alike.
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length test leaves a bare "ease" as it is instead of reducing it to nothing.
    if (out.rfind("ease", 0) == 0 && out.size() > 4) out.erase(0, 4);
    return out;
}

}  // namespace

float ease(Ease e, float t, float overshoot) {
    // The clamp also keeps the circular curves from taking the square root of a negative number. A
    // NaN becomes 0, since fmax returns its other argument.
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPiF / 2);
        case Ease::OutSine:
            return std::sin(t * kPiF / 2);
        case Ease::InOutSine:
            return -(std::cos(kPiF * t) - 1) / 2;
        case Ease::InQuad:
            return inPow(t, 2);
        case Ease::OutQuad:
            return outPow(t, 2);
        case Ease::InOutQuad:
            return inOutPow(t, 2);
        case Ease::InCubic:
            return inPow(t, 3);
        case Ease::OutCubic:
            return outPow(t, 3);
        case Ease::InOutCubic:
            return inOutPow(t, 3);
        case Ease::InQuart:
            return inPow(t, 4);
        case Ease::OutQuart:
            return outPow(t, 4);
        case Ease::InOutQuart:
            return inOutPow(t, 4);
        case Ease::InQuint:
            return inPow(t, 5);
        case Ease::OutQuint:
            return outPow(t, 5);
        case Ease::InOutQuint:
            return inOutPow(t, 5);
        case Ease::InExpo:
            // 2^-10 is about 0.001, not 0, so the start is handled apart; OutExpo has the same gap
            // at its end.
            return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2
                            : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return elastic(e, t);
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
            return back(e, t, overshoot);
        case Ease::InBounce:
            // The in-bounce is the out-bounce turned round in both time and value.
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then behaves as Linear.
    return t;
}

// The table names are squashed too, so "ease-out_back" and "OutBack" meet as "outback".
std::optional<Ease> easeFromName(std::string_view name) {
    std::string want = squash(name);
    for (const Named& n : kNames)
        if (squash(n.name) == want) return n.ease;
    return std::nullopt;
}

// The result is never null; a value missing from the table reads as "Linear".
const char* easeName(Ease e) {
    for (const Named& n : kNames)
        if (n.ease == e) return n.name;
    return "Linear";
}

}  // namespace hewn
