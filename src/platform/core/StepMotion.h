// What the physics steps moved: each tracked transform's pose before and after the last step, so
// that drawing can show it between the two instead of at 50 Hz on a 60 Hz screen.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class Component;
class Transform;

class StepMotion {
  public:
    // A step that moves a transform further than this, or turns it by more, was a jump (a
    // warp, a reset): it is drawn where it landed, not slid there.
    static constexpr float kSnapDistance = 1.0f;  // metres in one step
    static constexpr float kSnapDegrees = 90.0f;

    // How a transform that the last step moved is drawn: its world pose turned by `turn` about
    // its own position, then moved by `shift` (both take it back toward the step's start).
    struct Correction {
        const Transform* transform = nullptr;
        Vec3 pivot;  // the transform's world position now
        Vec3 shift;
        Quat turn;
        Mat4 matrix;  // the same as a world-space matrix, for whatever hangs under it
        Vec3 apply(Vec3 p) const { return pivot + shift + turn * (p - pivot); }
    };

    // The transform of the component is followed while it lives (or until untracked); tracking
    // it again changes nothing. A transform tracked since the last step has no motion yet.
    void track(Component& owner);
    void untrack(const Component& owner);
    bool tracks(const Component& owner) const;
    size_t size() const { return entries_.size(); }

    // Around each physics step: before its fixed ticks, after the systems stepped.
    void beginStep();
    void endStep();

    // The transforms the last step moved, each with how to draw it at `alpha` (0 the pose
    // before that step, 1 the pose after it) of the way; `out` is emptied first and keeps its
    // room, so a caller that keeps it allocates nothing once warm.
    void corrections(float alpha, std::vector<Correction>& out) const;

  private:
    struct Entry {
        const Component* owner = nullptr;
        Ref<Component> life;
        const Transform* transform = nullptr;
        unsigned version = ~0u;  // world version when pos and rot were read
        Vec3 pos;
        Quat rot;
        unsigned startVersion = ~0u;
        Vec3 startPos;
        Quat startRot;
        bool started = false;  // a step began since it was tracked
        bool moved = false;    // the last step moved it (and did not make it jump)
    };
    static void read(Entry& e, unsigned version);
    std::vector<Entry> entries_;
};

}  // namespace hewn
