// Records what each step hands Bullet (objects, shapes, the poses and velocities the game set)
// and steps the same world again later with no game around it, for the bench's yardstick.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/BulletRecorder.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/Physics.h"

namespace hewn::bullet {

// One object's pose, velocities and activation as the step found them.
struct RecordedState {
    uint32_t id = 0;
    btTransform pose = btTransform::getIdentity();
    btTransform interpolation = btTransform::getIdentity();
    btVector3 linear{0, 0, 0}, angular{0, 0, 0};
    int activation = 0;
};

// An object as it joined: a copy of its shape and everything a body is built from.
struct RecordedObject {
    uint32_t id = 0;
    bool rigid = false;
    btCollisionShape* shape = nullptr;  // owned by the recording
    int collisionFlags = 0, group = 0, mask = 0;
    uint32_t body = 0;  // which game body it belongs to (0: none), for the pair filter
    int layer = 0;
    bool hearsTriggers = true, hearsCollisions = true;
    btScalar mass = 0, friction = 0, restitution = 0, linearDamping = 0, angularDamping = 0;
    btScalar linearSleep = 0, angularSleep = 0;
    btVector3 inertia{0, 0, 0}, linearFactor{1, 1, 1}, angularFactor{1, 1, 1}, gravity{0, 0, 0};
    int rigidFlags = 0;
};

struct RecordedStep {
    btScalar dt = 0;
    std::vector<uint32_t> removed;
    std::vector<RecordedObject> added;
    std::vector<RecordedState> states;
};

class BulletRecorder {
  public:
    // Before and after each stepSimulation of the game's world.
    void beforeStep(btDiscreteDynamicsWorld& world, const std::array<uint32_t, 32>& layers,
                    btScalar dt);
    void afterStep(btDiscreteDynamicsWorld& world);
    std::unique_ptr<PhysicsReplay> finish();

  private:
    struct Key {
        const btCollisionShape* shape = nullptr;
        int flags = 0, group = 0, mask = 0, revision = 0;
        btScalar invMass = 0;
        bool operator==(const Key&) const = default;
    };
    struct Known {
        uint32_t id = 0;
        Key key;
        uint64_t seen = 0;
        RecordedState after;
    };
    RecordedObject describe(const btCollisionObject& o, uint32_t id);
    btCollisionShape* copyShape(const btCollisionShape* s);
    uint32_t bodyId(const void* body);

    std::unordered_map<const btCollisionObject*, Known> known_;
    std::unordered_map<const void*, uint32_t> bodies_;
    std::vector<RecordedStep> steps_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
    std::array<uint32_t, 32> layers_{};
    btVector3 gravity_{0, 0, 0};
    uint32_t nextId_ = 1;
    uint64_t generation_ = 0;
};

}  // namespace hewn::bullet
