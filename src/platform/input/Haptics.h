// Haptic pulses of four kinds. Every pulse is written to the trace; a rumble sink (the window's
// game controller, when it has a motor) makes them felt.
#pragma once

#include <array>
#include <functional>

#include "platform/core/EngineSystem.h"

namespace hewn {

enum class HapticKind { Medium, Heavy, Success, Failure };
constexpr int kHapticKinds = 4;

// "medium", "heavy", "success", "failure": the trace's names.
const char* hapticName(HapticKind kind);

class Haptics : public EngineSystem {
  public:
    // One pulse: strength 0..1 and length. Success and failure are short patterns of pulses.
    struct Pulse {
        float strength;
        int milliseconds;
    };
    using RumbleSink = std::function<void(HapticKind, const Pulse&)>;

    explicit Haptics(Engine& engine) : engine_(engine) {}

    void medium() { pulse(HapticKind::Medium); }
    void heavy() { pulse(HapticKind::Heavy); }
    void success() { pulse(HapticKind::Success); }
    void failure() { pulse(HapticKind::Failure); }
    void pulse(HapticKind kind);

    // A full-screen ad takes the device for a while: pulses between release and initialise are
    // still traced but not felt.
    void release() { initialised_ = false; }
    void initialise() { initialised_ = true; }
    bool initialised() const { return initialised_; }

    // The player's vibration switch: while off, no pulse is made, counted or traced.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    void setRumbleSink(RumbleSink sink) { sink_ = std::move(sink); }
    static Pulse pulseOf(HapticKind kind);
    int count(HapticKind kind) const { return counts_[static_cast<size_t>(kind)]; }

  private:
    Engine& engine_;
    RumbleSink sink_;
    bool initialised_ = true;
    bool enabled_ = true;
    std::array<int, kHapticKinds> counts_{};
};

}  // namespace hewn
