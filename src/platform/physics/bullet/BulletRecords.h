// What the Bullet backend keeps per collider and per body.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/BulletRecords.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <btBulletDynamicsCommon.h>  // btCollisionObject, btRigidBody, btCompoundShape

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/physics/bullet/ShapeFactory.h"

namespace hewn {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace hewn

namespace hewn::bullet {

struct BodyRec;
struct ColliderRec;

// The user pointer of every Bullet object: which body it is or belongs to, which collider it
// stands for (null for a body, whose colliders are its compound's children) and its layer.
struct ObjectTag {
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
    int layer = 0;
    // Whether a component that contacts of this object reach overrides a trigger / collision
    // callback: a pair that moves nothing and that neither side hears is never tested.
    bool hearsTriggers = true;
    bool hearsCollisions = true;
};

// Records come and go as a tree's blocks are cut and grow back: kept on the block lists.
struct ColliderRec {
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's, cached: syncs read it often
    const GameObject* object_ = nullptr;
    uint64_t serial = 0;
    BodyRec* body = nullptr;  // the body it moves with, if any
    bool child = false;       // a child shape of the body's compound
    int childIndex = -1;
    bool trigger = false;
    int layer = 0;
    bool inPlace = false;  // in the world, or known to its body's compound
    bool broken = false;   // its shape could not be built; retried when the key changes
    ShapeKey key;
    BuiltShape shape;
    btTransform local = btTransform::getIdentity();  // pose in its body's object, for a child
    std::unique_ptr<btCollisionObject> object;       // its own object when not a child
    ObjectTag tag;
    unsigned worldVersion = ~0u;
    float friction = -1;
    float bounciness = -1;
    size_t heardComponents = 0;  // components on its object and its body's when hearing was set
};

// The settings a body was last built with, to notice what game code changed.
struct BodySettings {
    float mass = 0;
    float drag = -1;
    float angularDrag = -1;
    bool useGravity = true;
    bool kinematic = false;
    int32_t constraints = -1;
    int layer = -1;
    bool operator==(const BodySettings&) const = default;
};

struct BodyRec {
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    using Children = std::vector<ColliderRec*, pool::Allocator<ColliderRec*>>;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    uint64_t serial = 0;
    btCompoundShape compound{false};
    btEmptyShape empty;
    std::unique_ptr<btRigidBody> body;
    ObjectTag tag;
    Children children;         // by compound child index
    uint32_t childLayers = 0;  // the layers of those children, for queries
    // The body's pose within its object (Bullet bodies sit at their centre of mass).
    btTransform frame = btTransform::getIdentity();
    bool childrenDirty = true;
    bool inWorld = false;
    BodySettings applied;
    unsigned worldVersion = ~0u;
    Vec3 velocityBeforeStep;
};

// The block lists align to 16 bytes.
static_assert(alignof(BodyRec) <= 16 && alignof(ColliderRec) <= 16);

// One hit of a query as it is gathered: the collider, the order it came in, its distance (or
// the fraction of the sweep), point and normal.
struct QueryHit {
    ColliderRec* collider = nullptr;
    size_t order = 0;
    float fraction = 0;
    Vec3 point;
    Vec3 normal;
};

}  // namespace hewn::bullet
