// Haptic pulses: trace line, counter and the optional rumble sink.
#include "platform/input/Haptics.h"

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/InputSetup.h"

namespace hewn {

// Turns a haptic kind into a count, a trace line and, when a sink is set and the device is
// initialised, a call to that sink. All of it runs through pulse; the two switches give it the
// kind's name and its strength and length.
const char* hapticName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Medium:
            return "medium";
        case HapticKind::Heavy:
            return "heavy";
        case HapticKind::Success:
            return "success";
        case HapticKind::Failure:
            return "failure";
    }
    return "medium";
}

Haptics::Pulse Haptics::pulseOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::Medium:
            return {0.5f, 40};
        case HapticKind::Heavy:
            return {1.0f, 60};
        case HapticKind::Success:
            return {0.6f, 120};
        case HapticKind::Failure:
            return {0.9f, 200};
    }
    return {0.5f, 40};
}

void Haptics::pulse(HapticKind kind) {
    if (!enabled_) return;
    ++counts_[static_cast<size_t>(kind)];
    engine_.trace().event("haptic", {{"kind", hapticName(kind)}});
    // Counted and traced by now, whether or not it is felt. The sink is tested because calling an
    // empty std::function throws.
    if (initialised_ && sink_) sink_(kind, pulseOf(kind));
}

Haptics& addHaptics(Engine& engine) {
    if (Haptics* existing = engine.system<Haptics>()) return *existing;
    return EngineHost(engine).addSystem(std::make_unique<Haptics>(engine));
}

}  // namespace hewn
