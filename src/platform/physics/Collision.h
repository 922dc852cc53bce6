// What a collision callback receives: the other collider and the contact points of this step.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vec3 point;            // world, on the other collider's surface
    Vec3 normal;           // unit, from the other collider toward this body
    float separation = 0;  // negative while the shapes overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    Ref<Collider> collider;    // the other collider
    Ref<Rigidbody> rigidbody;  // the other collider's body, if it has one
    // The other body's velocity minus this body's, as they met (before the step resolved them).
    Vec3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    // The other collider's object; null once it is gone.
    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace hewn
