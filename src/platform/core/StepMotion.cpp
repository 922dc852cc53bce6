// Step motion: poses read around each physics step, and the drawn correction between them.
#include "platform/core/StepMotion.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace hewn {

void StepMotion::track(Component& owner, bool untracksItself) {
    auto [it, fresh] = index_.try_emplace(&owner, hot_.size());
    if (!fresh) {
        // The same owner again, or a new one at a gone one's address.
        if (cold_[it->second].life) return;
        remove(it->second);
        index_.emplace(&owner, hot_.size());
    }
    Hot h;
    h.transform = &owner.transform();
    h.checked = !untracksItself;
    hot_.push_back(h);
    Cold c;
    c.owner = &owner;
    c.life = owner.ref();
    cold_.push_back(c);
}

void StepMotion::remove(size_t i) {
    index_.erase(cold_[i].owner);
    if (i + 1 != hot_.size()) {
        hot_[i] = hot_.back();
        cold_[i] = std::move(cold_.back());
        index_[cold_[i].owner] = i;
    }
    hot_.pop_back();
    cold_.pop_back();
}

void StepMotion::untrack(const Component& owner) {
    auto it = index_.find(&owner);
    if (it != index_.end()) remove(it->second);
}

bool StepMotion::tracks(const Component& owner) const {
    auto it = index_.find(&owner);
    return it != index_.end() && cold_[it->second].life;
}

void StepMotion::beginStep() {
    for (size_t i = 0; i < hot_.size();) {
        Hot& h = hot_[i];
        // Gone owners leave here, before anything reads their transforms.
        if (h.checked && !cold_[i].life) {
            remove(i);
            continue;
        }
        // Unmoved since it was last read (a resting body): nothing to read again.
        unsigned v = h.transform->worldVersion();
        if (v != h.version) {
            h.version = v;
            cold_[i].pos = h.transform->position();
            cold_[i].rot = h.transform->rotation();
        }
        h.startVersion = v;
        h.started = true;
        ++i;
    }
}

void StepMotion::endStep() {
    for (size_t i = 0; i < hot_.size(); ++i) {
        Hot& h = hot_[i];
        h.moved = false;
        if (h.checked && !cold_[i].life) continue;
        unsigned v = h.transform->worldVersion();
        if (v == h.version) continue;  // the step left it alone
        Cold& c = cold_[i];
        const Vec3 pos = h.transform->position();
        const Quat rot = h.transform->rotation();
        if (h.started && h.startVersion == h.version) {
            // The pose read at the step's start is still the one kept.
            c.moved = pos - c.pos;
            c.turned = rot * c.rot.inverse();
            h.moved = !(pos == c.pos && rot == c.rot) && c.moved.length() <= kSnapDistance &&
                      angleBetween(rot, c.rot) <= kSnapDegrees;
        }
        h.version = v;
        c.pos = pos;
        c.rot = rot;
    }
}

void StepMotion::corrections(float alpha, std::vector<Correction>& out) const {
    out.clear();
    const float back = 1 - std::clamp(alpha, 0.0f, 1.0f);
    if (back <= 0) return;
    for (size_t i = 0; i < hot_.size(); ++i)
        if (shows(i)) out.push_back(correctionAt(i, back));
}

std::optional<StepMotion::Correction> StepMotion::correctionOf(const Transform& t,
                                                               float alpha) const {
    const float back = 1 - std::clamp(alpha, 0.0f, 1.0f);
    if (back <= 0) return std::nullopt;
    for (size_t i = 0; i < hot_.size(); ++i)
        if (hot_[i].transform == &t && shows(i)) return correctionAt(i, back);
    return std::nullopt;
}

bool StepMotion::shows(size_t i) const {
    return hot_[i].moved && !(hot_[i].checked && !cold_[i].life);
}

StepMotion::Correction StepMotion::correctionAt(size_t i, float back) const {
    const Hot& h = hot_[i];
    const Cold& c = cold_[i];
    Correction k;
    k.transform = h.transform;
    // Measured from the pose now, which later frame-time changes (a camera's shake, a
    // tween) sit on top of: those stay as they are.
    k.pivot = h.transform->position();
    k.shift = c.moved * -back;
    k.turn = slerp(Quat::identity(), c.turned.inverse(), back).normalized();
    k.matrix = Mat4::trs(k.pivot + k.shift, k.turn, {1, 1, 1}) *
               Mat4::trs(Vec3{} - k.pivot, Quat::identity(), {1, 1, 1});
    return k;
}

}  // namespace hewn
