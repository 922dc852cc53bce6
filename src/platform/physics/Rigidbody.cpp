// Rigidbody settings and velocities; the backend picks changes up at its next sync.
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace hewn {

// NaN and infinity leave the old mass in place. Zero and negative values are stored as given;
// addForce and the backend's mass update each raise them to 1e-4 when they use them.
void Rigidbody::setMass(float kg) {
    if (std::isfinite(kg)) mass_ = kg;
}
void Rigidbody::setDrag(float d) {
    if (std::isfinite(d)) drag_ = std::max(d, 0.0f);
}
void Rigidbody::setAngularDrag(float d) {
    if (std::isfinite(d)) angularDrag_ = std::max(d, 0.0f);
}
void Rigidbody::setUseGravity(bool g) {
    useGravity_ = g;
}
void Rigidbody::setIsKinematic(bool k) {
    isKinematic_ = k;
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = static_cast<int32_t>(c);
}
// Replaces just the three rotation bits and keeps the position freezes: constraints 20 (Y
// position, X rotation) become 116 when freezing and 4 when freeing.
void Rigidbody::setFreezeRotation(bool freeze) {
    auto c = static_cast<int32_t>(constraints()) &
             ~static_cast<int32_t>(RigidbodyConstraints::FreezeRotation);
    if (freeze) c |= static_cast<int32_t>(RigidbodyConstraints::FreezeRotation);
    constraints_ = c;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (!finite(v)) return;
    sim_.velocity = v;
    // Without this flag the next sync would skip the new value and the pose write-back of a moving
    // body would overwrite it.
    sim_.velocitySet = true;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!finite(w)) return;
    sim_.angularVelocity = w;
    sim_.angularVelocitySet = true;
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (!finite(f)) return;
    // The same floor the backend gives a dynamic body's mass, so Acceleration cancels out and
    // Impulse never divides by zero.
    float m = std::max(mass_, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            sim_.pendingForce += f;
            break;
        case ForceMode::Acceleration:
            sim_.pendingForce += f * m;
            break;
        case ForceMode::Impulse:
            // Mass counts as it is now: an impulse of 6 on mass 2 queues a change of 3, even if
            // setMass follows before the step.
            sim_.pendingVelocityChange += f / m;
            break;
        case ForceMode::VelocityChange:
            sim_.pendingVelocityChange += f;
            break;
    }
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
void Rigidbody::setPosition(Vec3 p) {
    if (finite(p)) transform().setPosition(p);
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::setRotation(Quat q) {
    transform().setRotation(q);
}

void Rigidbody::wakeUp() {
    sim_.wakeRequested = true;
    // The last call wins: the backend handles sleep after wake, so a leftover sleep request would
    // undo this one.
    sim_.sleepRequested = false;
}
void Rigidbody::sleep() {
    sim_.sleepRequested = true;
    sim_.wakeRequested = false;
}

void Rigidbody::onEnable() {
    physics_ = engine().system<Physics>();
    if (physics_) physics_->attach(*this);
    // Drawn between steps while it is in the world; enabled again, it starts afresh.
    engine().stepMotion().track(*this, true);
}

void Rigidbody::onDisable() {
    if (physics_) physics_->detach(*this);
    engine().stepMotion().untrack(*this);
}

void Rigidbody::onDestroy() {
    // The backend's record points at this component, so it must go first. After onDisable this
    // second detach finds no record and returns.
    if (physics_) physics_->detach(*this);
    physics_ = nullptr;
    engine().stepMotion().untrack(*this);
}

}  // namespace hewn
