// The physics facility on Bullet: keeps the world in step with the scene and reports contacts.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/BulletPhysics.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <array>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/bullet/BulletRecorder.h"
#include "platform/physics/bullet/BulletRecords.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/physics/bullet/ContactTracker.h"

namespace hewn {
class Engine;
class MeshLibrary;
}  // namespace hewn

namespace hewn::bullet {

class BulletPhysics final : public Physics {
  public:
    explicit BulletPhysics(Engine& engine);
    ~BulletPhysics() override;

    // Picks the front of the full sorted raycastAll list, so asking for one hit costs as much as
    // asking for the whole list.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      uint32_t layerMask, QueryTriggers triggers) override;
    using Physics::overlapSphere;
    using Physics::raycastAll;
    using Physics::sphereCastAll;
    // Clears out first, even when the arguments are refused, then fills it nearest first with at
    // most one hit per collider.
    void raycastAll(std::vector<RaycastHit>& out, Vec3 origin, Vec3 direction, float maxDistance,
                    uint32_t layerMask, QueryTriggers triggers) override;
    // Takes no layer mask or trigger setting: the named collider is tested even if it is a
    // trigger. A collider without a record, not in place or without a shape gives no hit.
    std::optional<RaycastHit> raycast(const Collider& only, Vec3 origin, Vec3 direction,
                                      float maxDistance) override;
    // Colliders the sphere already overlaps at its start are listed at distance 0.
    void sphereCastAll(std::vector<RaycastHit>& out, Vec3 origin, float radius, Vec3 direction,
                       float maxDistance, uint32_t layerMask, QueryTriggers triggers) override;
    // Unlike the casts, the result is ordered by record serial, not by distance.
    void overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius, uint32_t layerMask,
                       QueryTriggers triggers) override;

    Vec3 gravity() const override { return gravity_; }
    void setGravity(Vec3 g) override;
    void setLayersCollide(int a, int b, bool collide) override;
    bool layersCollide(int a, int b) const override;
    void syncTransforms() override;
    StepStats stepStats() const override;
    void startRecording() override;
    std::unique_ptr<PhysicsReplay> takeRecording() override;

    void physicsStep(Engine& engine, double dt) override;
    void sceneUnloading(Engine& engine) override;
    void sceneLoaded(Engine& engine) override;

  private:
    void attach(Collider& c) override;
    void detach(Collider& c) override;
    void attach(Rigidbody& rb) override;
    void detach(Rigidbody& rb) override;

    // Sync, in order: bodies (settings, teleports, velocities), colliders (shape, owner, pose),
    // then the compounds of bodies whose colliders changed.
    void adoptExisting();
    void syncForQuery(uint32_t layerMask, QueryTriggers triggers);
    void finishSync();
    void syncBody(BodyRec& b);
    void createBody(BodyRec& b);
    void applySettings(BodyRec& b, const BodySettings& s);
    void addBodyToWorld(BodyRec& b);
    void applyVelocities(BodyRec& b);
    bool unchanged(const ColliderRec& c) const;
    void syncCollider(ColliderRec& c);
    BodyRec* owningBody(const Collider& c) const;
    void followBody(ColliderRec& c);
    void takeOut(ColliderRec& c);
    void putIn(ColliderRec& c);
    void placeStandalone(ColliderRec& c);
    void rebuildCompound(BodyRec& b);
    void updateMassProps(BodyRec& b);
    void wakeTouching(btCollisionObject& o);

    // Which contacts the components of an object (and of its descendants, for a body) hear.
    struct Hearing {
        bool triggers = false;
        bool collisions = false;
    };
    Hearing hearingOf(const GameObject& o);
    Hearing hearingOfTree(const GameObject& o);
    size_t componentCount(const ColliderRec& c) const;
    void hear(ColliderRec& c);

    void sleepWithBodies();
    void clearTriggerManifolds();
    void writeBack();
    void gatherContacts();
    // childIndex is -1 when Bullet gives no shape information with a hit. The gathering callbacks
    // in the queries drop a hit for which this returns null.
    ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;
    TrackedSide sideOf(ColliderRec& c) const;

    bool accepts(const ColliderRec& c, uint32_t mask, QueryTriggers triggers) const;
    btTransform worldPoseOf(const ColliderRec& c) const;
    float signedDistance(const ColliderRec& c, const btVector3& p) const;
    RaycastHit toHit(const ColliderRec& c, Vec3 point, Vec3 normal, float distance) const;

    Engine& engine_;
    std::array<uint32_t, 32> layerTable_;
    std::unique_ptr<BulletWorld> world_;
    std::unique_ptr<MeshLibrary> meshes_;
    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    ContactTracker tracker_;
    struct Moving {
        int depth;
        size_t order;
        BodyRec* body;
    };
    std::unique_ptr<BulletRecorder> recorder_;
    std::vector<Moving> moving_;                            // writeBack's, kept between steps
    std::vector<QueryHit> queryHits_, queryOverlaps_;       // the queries', kept between them
    std::unordered_map<std::type_index, Hearing> hearing_;  // by concrete component type
    size_t hearingTypes_ = 0;                               // registry size it was built from
    uint64_t steps_ = 0;
    uint64_t syncedChanges_ = ~uint64_t{0};  // the scene's transform changes at the last sync
    // The layers whose solid / trigger colliders that sync brought up to date.
    uint32_t syncedSolids_ = 0, syncedTriggers_ = 0;
    Vec3 gravity_{0, -9.81f, 0};
    uint64_t nextSerial_ = 1;
    bool ownersDirty_ = true;
    bool attachedSinceSync_ = true;
    bool adopted_ = false;
    bool unloading_ = false;
    bool stepping_ = false;  // the sync before a step, which leaves bounds to the step
};

}  // namespace hewn::bullet
