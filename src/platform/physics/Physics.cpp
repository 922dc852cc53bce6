// The backend-free parts of the physics facility: hit accessors, the first-hit sweep and the
// component registration.
#include "platform/physics/Physics.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

// Answers questions about a hit from its collider, reduces a sweep to its first hit, and brings
// components of a scene into the physics world. A hit's body is looked up on each call and is null
// when the collider is gone or static, while its object and transform need a collider that still
// exists.
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject& RaycastHit::gameObject() const {
    return collider->gameObject();
}
Transform& RaycastHit::transform() const {
    return collider->transform();
}

// The result is whatever sphereCastAll puts at the front, so its ordering decides which hit counts
// as first.
std::optional<RaycastHit> Physics::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                              float maxDistance, uint32_t layerMask,
                                              QueryTriggers triggers) {
    sphereCastAll(firstHits_, origin, radius, direction, maxDistance, layerMask, triggers);
    if (firstHits_.empty()) return std::nullopt;
    return firstHits_.front();
}

// Friendship is not inherited in C++, so classes derived from Physics reach the private sim_
// through these accessors.
ColliderSimState& Physics::simState(Collider& c) {
    return c.sim_;
}
RigidbodySimState& Physics::simState(Rigidbody& rb) {
    return rb.sim_;
}

// Components whose physics_ is already set are skipped, so a repeated call does not attach them
// twice.
void Physics::adoptComponents(const Scene& scene) {
    // Bodies first, so that colliders find their owners.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& o : scene.objects())
            for (auto& c : o->components()) {
                // A collider skipped here attaches itself later, in Collider::onEnable.
                if (!c->isActiveAndEnabled()) continue;
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get());
                    rb && pass == 0 && !rb->physics_) {
                    rb->physics_ = this;
                    attach(*rb);
                } else if (auto* col = dynamic_cast<Collider*>(c.get());
                           col && pass == 1 && !col->physics_) {
                    col->physics_ = this;
                    attach(*col);
                }
            }
}

// The Collider base is abstract and so has no entry.
void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
}

}  // namespace hewn
