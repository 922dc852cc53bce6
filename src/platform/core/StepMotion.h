// What the physics steps moved: each tracked transform's pose before and after the last step, so
// that drawing can show it between the two instead of at 50 Hz on a 60 Hz screen.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/BlockPool.h"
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

    // The transform of the component is followed until it is untracked or the component goes;
    // tracking it again changes nothing. One tracked since the last step has no motion yet. An
    // owner that promises to untrack itself before it goes (bodies do) spares the per-step
    // check of its life.
    void track(Component& owner, bool untracksItself = false);
    void untrack(const Component& owner);
    bool tracks(const Component& owner) const;
    size_t size() const { return hot_.size(); }

    // Around each physics step: before its fixed ticks, after the systems stepped.
    void beginStep();
    void endStep();

    // The transforms the last step moved, each with how to draw it at `alpha` (0 the pose
    // before that step, 1 the pose after it) of the way; `out` is emptied first and keeps its
    // room, so a caller that keeps it allocates nothing once warm.
    void corrections(float alpha, std::vector<Correction>& out) const;
    // The first of those corrections that is for `t`, if any: one transform's own, without
    // the whole list.
    std::optional<Correction> correctionOf(const Transform& t, float alpha) const;

  private:
    // What every step reads, apart from the rest: most bodies rest, and a step over a few
    // thousand of them should touch as little memory as it can.
    struct Hot {
        const Transform* transform = nullptr;
        unsigned version = ~0u;       // world version when the pose was read
        unsigned startVersion = ~0u;  // at the start of the last step
        bool started = false;         // a step began since it was tracked
        bool moved = false;           // the last step moved it (and did not make it jump)
        bool checked = false;         // its owner's life is tested every step
    };
    struct Cold {
        const Component* owner = nullptr;
        Ref<Component> life;
        Vec3 pos;  // the world pose as last read
        Quat rot;
        Vec3 moved;  // what the last step did: after minus before
        Quat turned;
    };
    void remove(size_t i);
    bool shows(size_t i) const;  // moved by the last step, its owner still there
    Correction correctionAt(size_t i, float back) const;
    std::vector<Hot> hot_;
    std::vector<Cold> cold_;
    // Where each owner's entry is; its nodes on the block lists, as trees regrow every few seconds.
    std::unordered_map<const Component*, size_t, std::hash<const Component*>,
                       std::equal_to<const Component*>,
                       pool::Allocator<std::pair<const Component* const, size_t>>>
        index_;
};

}  // namespace hewn
