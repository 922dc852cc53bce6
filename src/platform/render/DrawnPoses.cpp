// Drawn poses: the step motion's corrections, sorted for the lookups of one frame's drawing.
#include "platform/render/DrawnPoses.h"

#include <algorithm>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace hewn {

// Finds the correction that drawing applies to a transform's pose. prepare has the step motion
// fill list_ and sorts it by transform address, the order that the binary search in of relies on.
// position and rotation apply what of returns, or give the transform's own pose on null.
void DrawnPoses::prepare(const Engine& engine) {
    engine.stepMotion().corrections(static_cast<float>(engine.time().stepAlpha), list_);
    std::sort(list_.begin(), list_.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.transform, b.transform); });
}

const StepMotion::Correction* DrawnPoses::of(const Transform& t) const {
    if (list_.empty()) return nullptr;
    // Starts at t itself, so its own entry wins over a parent's; the loop ends after the root,
    // whose parent is null.
    for (const Transform* at = &t; at; at = at->parent()) {
        auto it = std::lower_bound(list_.begin(), list_.end(), at,
                                   [](const StepMotion::Correction& c, const Transform* p) {
                                       return std::less<>()(c.transform, p);
                                   });
        if (it != list_.end() && it->transform == at) return &*it;
    }
    return nullptr;
}

Vec3 DrawnPoses::position(const Transform& t) const {
    const StepMotion::Correction* c = of(t);
    return c ? c->apply(t.position()) : t.position();
}

Quat DrawnPoses::rotation(const Transform& t) const {
    const StepMotion::Correction* c = of(t);
    return c ? c->turn * t.rotation() : t.rotation();
}

}  // namespace hewn
