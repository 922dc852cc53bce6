// Collider base: joining and leaving the physics world as the component is switched on and off.
#include "platform/physics/Collider.h"

#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

Rigidbody* Collider::attachedRigidbody() const {
    // Straight over the components: contact delivery asks this for every side of every pair.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& owned : t->gameObject().components()) {
            Component& c = *owned;
            if (typeid(c) != typeid(Rigidbody)) continue;  // final: no cast walk needed
            auto& rb = static_cast<Rigidbody&>(c);
            if (!rb.destroyed() && rb.isActiveAndEnabled()) return &rb;
        }
    return nullptr;
}

std::optional<RaycastHit> Collider::raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    Physics* p = physics_ ? physics_ : engine().system<Physics>();
    if (!p || !isActiveAndEnabled()) return std::nullopt;
    return p->raycast(*this, origin, direction, maxDistance);
}

void Collider::onEnable() {
    physics_ = engine().system<Physics>();
    if (physics_) physics_->attach(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->detach(*this);
}

void Collider::onDestroy() {
    // Destruction without a prior onDisable (an object that was never switched on) still lets
    // the backend drop what it holds.
    if (physics_) physics_->detach(*this);
    physics_ = nullptr;
}

void MeshCollider::setTriangles(std::vector<Vec3> v, std::vector<int32_t> tris) {
    vertices = std::move(v);
    triangles = std::move(tris);
    ++meshVersion_;
}

}  // namespace hewn
