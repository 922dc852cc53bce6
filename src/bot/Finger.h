// The finger every player model steers with: a press in the play area, a drag toward where it
// wants to go, a release; nothing else reaches the player. It can stand for the keyboard or a
// gamepad instead: W A S D held toward the eight nearest directions, or the left stick, and the
// start tap as Enter or A.
#pragma once

#include <array>

#include "platform/core/Math.h"

namespace hewn {
class Engine;
}

namespace hewn::app {

enum class BotDevice { Touch, Keys, Pad };

class Finger {
  public:
    void setDevice(BotDevice d) { device_ = d; }
    BotDevice device() const { return device_; }
    // Presses (first call) or drags toward `dir` (world x, z); a zero `dir` holds the finger
    // on the ring's centre.
    void hold(Engine& engine, Vec2 dir);
    void release(Engine& engine);
    bool pressed() const { return pressed_; }
    void reset() {
        pressed_ = false;
        keys_ = {};
        sinceTap_ = 0;
    }

  private:
    void holdKeysOrPad(Engine& engine, Vec2 dir);
    void holdKeys(Engine& engine, Vec2 dir);
    BotDevice device_ = BotDevice::Touch;
    bool pressed_ = false;
    std::array<bool, 4> keys_{};  // W A S D as held
    int sinceTap_ = 0;
};

}  // namespace hewn::app
