// Penner easing curves, by enum or by their usual names ("linear", "out-back", "InOutQuad").
#pragma once

#include <optional>
#include <string_view>

namespace hewn {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The standard back overshoot: out-back peaks about 10 % past the end value.
constexpr float kBackOvershoot = 1.70158f;

// Eased progress for t in [0, 1]; t outside is clamped. Elastic and back curves leave [0, 1]
// between the ends, and every curve maps 0 to 0 and 1 to 1.
float ease(Ease e, float t, float overshoot = kBackOvershoot);

// Accepts "OutBack", "outBack", "out-back", "out_back", "easeOutBack", case-insensitive.
std::optional<Ease> easeFromName(std::string_view name);
const char* easeName(Ease e);

}  // namespace hewn
