// Step motion: poses read around each physics step, and the drawn correction between them.
#include "platform/core/StepMotion.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace hewn {

void StepMotion::track(Component& owner) {
    if (tracks(owner)) return;
    Entry e;
    e.owner = &owner;
    e.life = owner.ref();
    e.transform = &owner.transform();
    entries_.push_back(e);
}

void StepMotion::untrack(const Component& owner) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&owner](const Entry& e) { return e.owner == &owner; });
    if (it == entries_.end()) return;
    *it = std::move(entries_.back());
    entries_.pop_back();
}

bool StepMotion::tracks(const Component& owner) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&owner](const Entry& e) { return e.owner == &owner && e.life; });
}

void StepMotion::read(Entry& e, unsigned version) {
    e.version = version;
    e.pos = e.transform->position();
    e.rot = e.transform->rotation();
}

void StepMotion::beginStep() {
    // Gone owners leave here, before anything reads their transforms.
    std::erase_if(entries_, [](const Entry& e) { return !e.life; });
    for (Entry& e : entries_) {
        // Unmoved since it was last read (a resting body): nothing to read again.
        unsigned v = e.transform->worldVersion();
        if (v != e.version) read(e, v);
        e.startVersion = v;
        e.startPos = e.pos;
        e.startRot = e.rot;
        e.started = true;
    }
}

void StepMotion::endStep() {
    for (Entry& e : entries_) {
        if (!e.life) {
            e.moved = false;
            continue;
        }
        unsigned v = e.transform->worldVersion();
        if (!e.started || v == e.startVersion) {
            e.moved = false;
            if (v != e.version) read(e, v);
            continue;
        }
        read(e, v);
        const float jump = distance(e.pos, e.startPos);
        e.moved = !(e.pos == e.startPos && e.rot == e.startRot) && jump <= kSnapDistance &&
                  angleBetween(e.rot, e.startRot) <= kSnapDegrees;
    }
}

void StepMotion::corrections(float alpha, std::vector<Correction>& out) const {
    out.clear();
    const float back = 1 - std::clamp(alpha, 0.0f, 1.0f);
    if (back <= 0) return;
    for (const Entry& e : entries_) {
        if (!e.moved || !e.life) continue;
        Correction c;
        c.transform = e.transform;
        // Measured from the pose after the step, which later frame-time changes (a camera's
        // shake, a tween) sit on top of: those stay as they are.
        c.pivot = e.transform->position();
        c.shift = (e.startPos - e.pos) * back;
        c.turn = slerp(Quat::identity(), e.startRot * e.rot.inverse(), back).normalized();
        c.matrix = Mat4::trs(c.pivot + c.shift, c.turn, {1, 1, 1}) *
                   Mat4::trs(Vec3{} - c.pivot, Quat::identity(), {1, 1, 1});
        out.push_back(c);
    }
}

}  // namespace hewn
