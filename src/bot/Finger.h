// The finger every player model steers with: a press in the play area, a drag toward where it
// wants to go, a release; nothing else reaches the player.
#pragma once

#include "platform/core/Math.h"

namespace hewn {
class Engine;
}

namespace hewn::app {

class Finger {
  public:
    // Presses (first call) or drags toward `dir` (world x, z); a zero `dir` holds the finger
    // on the ring's centre.
    void hold(Engine& engine, Vec2 dir);
    void release(Engine& engine);
    bool pressed() const { return pressed_; }
    void reset() { pressed_ = false; }

  private:
    bool pressed_ = false;
};

}  // namespace hewn::app
