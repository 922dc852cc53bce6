// Where drawing shows what the physics steps move: between the poses before and after the last
// step, as far as game time has gone toward the next one, so that 50 steps a second look smooth
// on a 60 Hz screen. The game's own transforms never change.
#pragma once

#include <vector>

#include "platform/core/StepMotion.h"

namespace hewn {

class Engine;
class Transform;

class DrawnPoses {
  public:
    // Takes the last step's motion at the engine's stepAlpha; call once before drawing a frame.
    void prepare(const Engine& engine);
    // How to draw what hangs at t: the correction of t or of its nearest ancestor that the last
    // step moved; null when there is none (draw it where it is).
    const StepMotion::Correction* of(const Transform& t) const;
    bool empty() const { return list_.empty(); }
    // The drawn world pose of t itself.
    Vec3 position(const Transform& t) const;
    Quat rotation(const Transform& t) const;

  private:
    std::vector<StepMotion::Correction> list_;  // by transform address
};

}  // namespace hewn
