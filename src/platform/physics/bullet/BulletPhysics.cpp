// Keeps the Bullet world in step with the scene: records for bodies and colliders, the sync
// before every step and query, the step itself, pose write-back and contact gathering.
#include "platform/physics/bullet/BulletPhysics.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletMath.h"
#include "platform/render/MeshLibrary.h"

namespace hewn::bullet {

namespace {

// Solid contacts count from this distance, as a contact offset would.
constexpr float kTouchDistance = 0.01f;

constexpr size_t kChildRoom = 8;

BodySettings settingsOf(const Rigidbody& rb) {
    BodySettings s;
    s.mass = rb.mass();
    s.drag = rb.drag();
    s.angularDrag = rb.angularDrag();
    s.useGravity = rb.useGravity();
    s.kinematic = rb.isKinematic();
    s.constraints = static_cast<int32_t>(rb.constraints());
    s.layer = rb.gameObject().layer() & 31;
    return s;
}

bool has(int32_t c, RigidbodyConstraints f) {
    return (c & static_cast<int32_t>(f)) != 0;
}

btVector3 freeAxes(int32_t c, RigidbodyConstraints x, RigidbodyConstraints y,
                   RigidbodyConstraints z) {
    return {has(c, x) ? 0.0f : 1.0f, has(c, y) ? 0.0f : 1.0f, has(c, z) ? 0.0f : 1.0f};
}
btVector3 linearFactor(int32_t c) {
    return freeAxes(c, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                    RigidbodyConstraints::FreezePositionZ);
}
btVector3 angularFactor(int32_t c) {
    return freeAxes(c, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                    RigidbodyConstraints::FreezeRotationZ);
}

// Drag as a share of velocity lost per second, in Bullet's damping terms.
btScalar damping(float drag) {
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

bool nonZero(Vec3 v) {
    return v.x != 0 || v.y != 0 || v.z != 0;
}

int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

btTransform objectPose(const Transform& t) {
    return toBt(t.position(), t.rotation());
}

btTransform colliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return toBt(t.transformPoint(localCenterOf(c)), t.rotation());
}

bool samePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1) < eps;
}

// Where the body's centre sits in its object: the lone collider's pose, or the centre of the
// colliders weighted by the size of their bounds.
btTransform frameOf(const BodyRec::Children& children) {
    if (children.empty()) return btTransform::getIdentity();
    if (children.size() == 1) return children.front()->local;
    btVector3 sum(0, 0, 0);
    btScalar total = 0;
    for (ColliderRec* c : children) {
        btVector3 lo, hi;
        c->shape.shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        btScalar w = std::max(e.x() * e.y() * e.z(), btScalar(1e-6));
        sum += c->local.getOrigin() * w;
        total += w;
    }
    return btTransform(btQuaternion::getIdentity(), sum / total);
}

}  // namespace

BulletPhysics::BulletPhysics(Engine& engine) : engine_(engine), tracker_(engine.log()) {
    layerTable_.fill(kAllLayers);
    world_ = std::make_unique<BulletWorld>(layerTable_);
    world_->world.setGravity(toBt(gravity_));
    meshes_ = std::make_unique<MeshLibrary>(engine.resources().roots(), engine.log());
}

BulletPhysics::~BulletPhysics() {
    for (auto& c : colliders_) {
        takeOut(*c);
        simState(*c->collider).backend = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->world.removeRigidBody(b->body.get());
        simState(*b->rigidbody).backend = nullptr;
    }
}

// ---- Joining and leaving ----------------------------------------------------------------

void BulletPhysics::attach(Collider& c) {
    auto& st = simState(c);
    if (st.backend) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->transform = &c.transform();
    rec->object_ = &c.gameObject();
    rec->serial = nextSerial_++;
    rec->tag.collider = rec.get();
    st.backend = rec.get();
    colliders_.push_back(std::move(rec));
    attachedSinceSync_ = true;
}

void BulletPhysics::detach(Collider& c) {
    auto& st = simState(c);
    if (auto* rec = static_cast<ColliderRec*>(st.backend)) {
        takeOut(*rec);
        tracker_.drop(rec->serial);
        st.backend = nullptr;
        std::erase_if(colliders_, [rec](auto& p) { return p.get() == rec; });
    }
    // A destroyed collider is gone by the next step: its exits go out while it still exists.
    if (c.destroyed() && !unloading_) tracker_.deliver();
}

void BulletPhysics::attach(Rigidbody& rb) {
    auto& st = simState(rb);
    if (st.backend) return;
    auto rec = std::make_unique<BodyRec>();
    rec->rigidbody = &rb;
    rec->transform = &rb.transform();
    rec->serial = nextSerial_++;
    rec->tag.body = rec.get();
    // Room for the colliders of most bodies: a compound rebuilt in a later frame (a tree
    // after a cut) then allocates nothing.
    rec->children.reserve(kChildRoom);
    st.backend = rec.get();
    bodies_.push_back(std::move(rec));
    ownersDirty_ = true;
}

void BulletPhysics::detach(Rigidbody& rb) {
    auto& st = simState(rb);
    auto* rec = static_cast<BodyRec*>(st.backend);
    if (!rec) return;
    for (auto& c : colliders_)
        if (c->body == rec) {
            takeOut(*c);
            c->body = nullptr;
            c->child = false;
        }
    if (rec->inWorld) {
        wakeTouching(*rec->body);
        world_->world.removeRigidBody(rec->body.get());
    }
    st.backend = nullptr;
    std::erase_if(bodies_, [rec](auto& p) { return p.get() == rec; });
    ownersDirty_ = true;
}

void BulletPhysics::adoptExisting() {
    if (adopted_) return;
    adopted_ = true;
    adoptComponents(engine_.scene());
}

// ---- Sync ---------------------------------------------------------------------------------

void BulletPhysics::syncTransforms() {
    adoptExisting();
    for (auto& b : bodies_) syncBody(*b);
    for (auto& c : colliders_) syncCollider(*c);
    finishSync();
    syncedChanges_ = engine_.scene().transformChanges();
    syncedSolids_ = syncedTriggers_ = kAllLayers;
}

void BulletPhysics::syncForQuery(uint32_t layerMask, QueryTriggers triggers) {
    // Queries need every moved transform at once; settings changed without a move wait for
    // the step. A fresh attachment takes the full sync.
    if (!adopted_ || attachedSinceSync_ || ownersDirty_) {
        syncTransforms();
        return;
    }
    // Only the colliders a query can see need their poses: the camera's sweep, for one, looks
    // at a single layer while whole stacks of logs move every frame.
    bool withTriggers = triggers == QueryTriggers::Collide;
    uint64_t changes = engine_.scene().transformChanges();
    if (changes == syncedChanges_) {
        // Nothing has moved since the last sync of these layers (the queries of one tick,
        // mostly): no record they can see has a stale pose.
        if ((layerMask & ~syncedSolids_) == 0 &&
            (!withTriggers || (layerMask & ~syncedTriggers_) == 0)) {
            finishSync();
            return;
        }
    } else {
        syncedChanges_ = changes;
        syncedSolids_ = syncedTriggers_ = 0;
    }
    for (auto& b : bodies_)
        if ((b->childLayers & layerMask) != 0 && b->transform->worldVersion() != b->worldVersion)
            syncBody(*b);
    for (auto& c : colliders_) {
        if ((layerMask & layerBit(c->object_->layer())) == 0) continue;
        if (!withTriggers && c->collider->isTrigger()) continue;
        if (c->transform->worldVersion() != c->worldVersion) syncCollider(*c);
    }
    syncedSolids_ |= layerMask;
    if (withTriggers) syncedTriggers_ |= layerMask;
    finishSync();
}

void BulletPhysics::finishSync() {
    ownersDirty_ = false;
    attachedSinceSync_ = false;
    for (auto& b : bodies_)
        if (b->childrenDirty) rebuildCompound(*b);
}

void BulletPhysics::syncBody(BodyRec& b) {
    if (!b.body) createBody(b);
    BodySettings s = settingsOf(*b.rigidbody);
    if (!(s == b.applied)) applySettings(b, s);
    const Transform& t = *b.transform;
    unsigned version = t.worldVersion();
    if (version != b.worldVersion) {
        b.worldVersion = version;
        // A kinematic body with no solid collider meets nothing (its triggers are objects of
        // their own): it only has to stay awake while it moves, so that its triggers do.
        if (b.applied.kinematic && b.body->getCollisionShape() == &b.empty) {
            b.body->activate(true);
            applyVelocities(b);
            return;
        }
        btTransform pose = objectPose(t) * b.frame;
        b.body->setWorldTransform(pose);
        // A kinematic body keeps its last stepped pose as the start of its motion, so that
        // Bullet derives the velocity it pushes with.
        if (!b.applied.kinematic) b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
        if (b.inWorld && !stepping_) world_->world.updateSingleAabb(b.body.get());
    }
    applyVelocities(b);
}

void BulletPhysics::createBody(BodyRec& b) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.empty);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setSleepingThresholds(0.2f, 0.2f);
    const Transform& t = *b.transform;
    btTransform pose = objectPose(t) * b.frame;
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.worldVersion = t.worldVersion();
    b.applied = BodySettings{};
    b.applied.layer = -1;  // forces the first add
}

void BulletPhysics::applySettings(BodyRec& b, const BodySettings& s) {
    bool readd = !b.inWorld || s.kinematic != b.applied.kinematic || s.layer != b.applied.layer;
    auto& w = world_->world;
    if (readd && b.inWorld) {
        w.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    b.applied = s;
    b.tag.layer = s.layer;
    btRigidBody& body = *b.body;
    body.setDamping(damping(s.drag), damping(s.angularDrag));
    body.setLinearFactor(s.kinematic ? btVector3(1, 1, 1) : linearFactor(s.constraints));
    body.setAngularFactor(s.kinematic ? btVector3(1, 1, 1) : angularFactor(s.constraints));
    updateMassProps(b);
    if (!b.inWorld) addBodyToWorld(b);
    // Frozen axes lose what velocity they had.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
}

void BulletPhysics::updateMassProps(BodyRec& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.applied.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // setMassProps(0) marks the body static; a kinematic one must stay in the moving set.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        btScalar mass = std::max(b.applied.mass, 1e-4f);
        btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
        if (!b.children.empty()) b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(flags);
    }
    body.updateInertiaTensor();
    bool falls = b.applied.useGravity && !b.applied.kinematic;
    body.setGravity(falls ? toBt(gravity_) : btVector3(0, 0, 0));
}

void BulletPhysics::addBodyToWorld(BodyRec& b) {
    int layer = b.applied.layer;
    // The body's colliders sit on its object or below; contacts reach those objects.
    Hearing h = hearingOfTree(b.transform->gameObject());
    b.tag.hearsTriggers = h.triggers;
    b.tag.hearsCollisions = h.collisions;
    // Group and mask are always given: Bullet's defaults would keep kinematic bodies from
    // meeting each other and static colliders.
    world_->world.addRigidBody(b.body.get(), static_cast<int>(layerBit(layer)),
                               static_cast<int>(layerTable_[static_cast<size_t>(layer)]));
    b.inWorld = true;
    // Adding resets gravity and activation; set them again.
    bool falls = b.applied.useGravity && !b.applied.kinematic;
    b.body->setGravity(falls ? toBt(gravity_) : btVector3(0, 0, 0));
    // Kinematic bodies sleep too once they have rested a while, as dynamic ones do: a resting
    // tree block then costs no pair tests and reports no stays; a move wakes it (syncBody).
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
}

void BulletPhysics::applyVelocities(BodyRec& b) {
    auto& st = simState(*b.rigidbody);
    btRigidBody& body = *b.body;
    if (b.applied.kinematic) {
        st.velocitySet = st.angularVelocitySet = st.wakeRequested = st.sleepRequested = false;
        st.pendingForce = st.pendingVelocityChange = {};
        b.velocityBeforeStep = fromBt(body.getLinearVelocity());
        return;
    }
    bool wake = st.wakeRequested;
    if (st.velocitySet) {
        body.setLinearVelocity(toBt(st.velocity) * body.getLinearFactor());
        wake = true;
    }
    if (st.angularVelocitySet) {
        body.setAngularVelocity(toBt(st.angularVelocity) * body.getAngularFactor());
        wake = true;
    }
    if (nonZero(st.pendingVelocityChange)) {
        body.setLinearVelocity(body.getLinearVelocity() +
                               toBt(st.pendingVelocityChange) * body.getLinearFactor());
        wake = true;
    }
    if (nonZero(st.pendingForce)) {
        body.applyCentralForce(toBt(st.pendingForce));
        wake = true;
    }
    if (wake) body.activate(true);
    if (st.sleepRequested) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
    }
    st.velocitySet = st.angularVelocitySet = st.wakeRequested = st.sleepRequested = false;
    st.pendingForce = st.pendingVelocityChange = {};
    b.velocityBeforeStep = fromBt(body.getLinearVelocity());
}

BodyRec* BulletPhysics::owningBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& owned : t->gameObject().components()) {
            Component& comp = *owned;
            if (comp.destroyed() || typeid(comp) != typeid(Rigidbody)) continue;
            auto& rb = static_cast<Rigidbody&>(comp);
            if (auto* rec = static_cast<BodyRec*>(simState(rb).backend)) return rec;
        }
    return nullptr;
}

bool BulletPhysics::unchanged(const ColliderRec& r) const {
    const Collider& c = *r.collider;
    return (r.inPlace || r.broken) && componentCount(r) == r.heardComponents &&
           c.isTrigger() == r.trigger && (r.object_->layer() & 31) == r.layer &&
           c.friction() == r.friction && c.bounciness() == r.bounciness && sameShape(c, r.key);
}

void BulletPhysics::syncCollider(ColliderRec& r) {
    Collider& c = *r.collider;
    const Transform& t = *r.transform;
    unsigned version = t.worldVersion();
    bool moved = version != r.worldVersion;
    // Most colliders, most of the time: nothing to do. Queries sync too, so this stays cheap.
    if (!moved && !ownersDirty_ && unchanged(r)) return;
    r.worldVersion = version;

    BodyRec* owner = (moved || ownersDirty_) ? owningBody(c) : r.body;
    bool trigger = c.isTrigger();
    bool child = owner && !trigger && c.shape() != Collider::Shape::Mesh;
    int layer = r.object_->layer() & 31;
    ShapeKey key = shapeKeyOf(c, moved ? t.lossyScale() : r.key.scale);
    bool rebuild = (!r.shape.shape && !r.broken) || key != r.key;
    if (rebuild || owner != r.body || child != r.child || trigger != r.trigger ||
        layer != r.layer) {
        takeOut(r);
        r.body = owner;
        r.child = child;
        r.trigger = trigger;
        r.layer = layer;
    }
    if (rebuild) {
        r.key = key;
        r.shape = buildShape(c, key.scale, *meshes_, engine_.log());
        r.broken = !r.shape.shape;
    }
    if (!r.shape.shape) return;

    // A component added since the collider joined may hear contacts its pairs were formed
    // without: such pairs form again (none are dropped for a component that went).
    if (size_t count = componentCount(r); count != r.heardComponents) {
        r.heardComponents = count;
        if (r.inPlace && r.object) {
            Hearing was{r.tag.hearsTriggers, r.tag.hearsCollisions};
            hear(r);
            if ((r.tag.hearsTriggers && !was.triggers) ||
                (r.tag.hearsCollisions && !was.collisions))
                takeOut(r);
        } else if (r.inPlace && r.body) {
            Hearing h = hearingOfTree(r.body->transform->gameObject());
            if ((h.triggers && !r.body->tag.hearsTriggers) ||
                (h.collisions && !r.body->tag.hearsCollisions))
                r.body->applied.layer = -1;  // added again at the next sync
        }
    }

    bool surfaceChanged = c.friction() != r.friction || c.bounciness() != r.bounciness;
    r.friction = c.friction();
    r.bounciness = c.bounciness();
    if (!r.inPlace) {
        putIn(r);
    } else if (r.child) {
        if (moved) followBody(r);
        if (surfaceChanged) r.body->childrenDirty = true;
    } else {
        if (moved) {
            r.object->setWorldTransform(colliderPose(c));
            if (!stepping_) world_->world.updateSingleAabb(r.object.get());
            if (!r.trigger && !r.body) wakeTouching(*r.object);
        }
        if (surfaceChanged) {
            r.object->setFriction(r.friction);
            r.object->setRestitution(r.bounciness);
        }
    }
}

void BulletPhysics::followBody(ColliderRec& r) {
    BodyRec& b = *r.body;
    // On the body's own object the collider's place in it is its centre at its scale, which
    // only a new shape changes (and a new shape puts the collider in again).
    if (r.transform == b.transform && r.childIndex >= 0) return;
    btTransform local = objectPose(*b.transform).inverse() * colliderPose(*r.collider);
    if (samePose(local, r.local)) return;
    r.local = local;
    if (r.childIndex < 0) return;
    if (b.body->getCollisionShape() != &b.compound) {
        b.childrenDirty = true;  // a lone collider is the body's frame: build it again
        return;
    }
    b.compound.updateChildTransform(r.childIndex, b.frame.inverse() * local, true);
    if (b.inWorld && !stepping_) world_->world.updateSingleAabb(b.body.get());
}

void BulletPhysics::takeOut(ColliderRec& r) {
    if (!r.inPlace) return;
    r.inPlace = false;
    if (r.object) {
        if (!r.trigger) wakeTouching(*r.object);
        world_->world.removeCollisionObject(r.object.get());
        r.object.reset();
        return;
    }
    BodyRec& b = *r.body;
    b.childrenDirty = true;
    if (r.childIndex < 0) return;
    // The compound must not keep a shape this record may free before the rebuild at the next
    // sync; the body's cached pairs go with the old child indices.
    if (b.body->getCollisionShape() == &b.compound)
        b.compound.removeChildShape(r.shape.shape.get());
    b.body->setCollisionShape(&b.empty);
    for (ColliderRec* other : b.children) other->childIndex = -1;
    b.children.clear();
    b.childLayers = 0;
    if (b.inWorld) {
        wakeTouching(*b.body);
        world_->refreshPairs(*b.body);
    }
}

void BulletPhysics::putIn(ColliderRec& r) {
    r.inPlace = true;
    r.heardComponents = componentCount(r);
    if (!r.child) {
        placeStandalone(r);
        return;
    }
    r.local = objectPose(*r.body->transform).inverse() * colliderPose(*r.collider);
    r.body->childrenDirty = true;
}

void BulletPhysics::placeStandalone(ColliderRec& r) {
    Collider& c = *r.collider;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.shape.get());
    int flags =
        r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(colliderPose(c));
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    obj->setFriction(c.friction());
    obj->setRestitution(c.bounciness());
    r.tag.body = r.body;
    r.tag.collider = &r;
    r.tag.layer = r.layer;
    hear(r);
    obj->setUserPointer(&r.tag);
    world_->world.addCollisionObject(obj.get(), static_cast<int>(layerBit(r.layer)),
                                     static_cast<int>(layerTable_[static_cast<size_t>(r.layer)]));
    // A sleeping pair is never tested: triggers and colliders that move with a body stay awake.
    // Plain static colliders sleep so that resting bodies can sleep on them.
    obj->forceActivationState(r.trigger || r.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    r.object = std::move(obj);
}

void BulletPhysics::rebuildCompound(BodyRec& b) {
    b.childrenDirty = false;
    while (b.compound.getNumChildShapes() > 0)
        b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    b.children.clear();
    b.childLayers = 0;
    float friction = 1e9f, bounciness = 0;
    for (auto& c : colliders_) {
        if (c->body != &b || !c->child || !c->inPlace) continue;
        c->childIndex = static_cast<int>(b.children.size());
        b.children.push_back(c.get());
        b.childLayers |= layerBit(c->layer);
        friction = std::min(friction, c->collider->friction());
        bounciness = std::max(bounciness, c->collider->bounciness());
    }
    b.frame = frameOf(b.children);
    btCollisionShape* shape = &b.empty;
    if (b.children.size() == 1) {
        // A lone collider is the body's shape itself, its pose the body's frame: compounds test
        // their children's bounds without a contact margin, and a body resting on a surface
        // would lose and regain its contact every few steps.
        shape = b.children.front()->shape.shape.get();
    } else if (!b.children.empty()) {
        for (ColliderRec* c : b.children)
            b.compound.addChildShape(b.frame.inverse() * c->local, c->shape.shape.get());
        shape = &b.compound;
    }
    btRigidBody& body = *b.body;
    body.setCollisionShape(shape);
    // The frame may have moved within the object: the body follows, keeping its velocity.
    btTransform pose = objectPose(*b.transform) * b.frame;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    // The most slippery collider wins: a character's frictionless capsule must not grip walls
    // through another collider.
    body.setFriction(b.children.empty() ? 0.6f : friction);
    body.setRestitution(bounciness);
    updateMassProps(b);
    if (b.inWorld) {
        world_->refreshPairs(body);
        world_->world.updateSingleAabb(&body);
        body.activate(true);
    }
}

void BulletPhysics::wakeTouching(btCollisionObject& o) {
    auto& d = world_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* other = nullptr;
        if (m->getBody0() == &o)
            other = m->getBody1();
        else if (m->getBody1() == &o)
            other = m->getBody0();
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

// ---- Who hears contacts -------------------------------------------------------------------

BulletPhysics::Hearing BulletPhysics::hearingOf(const GameObject& o) {
    const auto& types = engine_.registry().types();
    if (hearingTypes_ != types.size()) {
        hearing_.clear();
        for (const auto& t : types)
            if (const Component* sample = t->sample.get())
                hearing_[std::type_index(typeid(*sample))] = {t->hearsTriggers, t->hearsCollisions};
        hearingTypes_ = types.size();
    }
    Hearing h;
    for (const auto& owned : o.components()) {
        const Component* c = owned.get();
        auto it = hearing_.find(std::type_index(typeid(*c)));
        // A type made in code, outside the registry, may listen.
        Hearing one = it == hearing_.end() ? Hearing{true, true} : it->second;
        h.triggers = h.triggers || one.triggers;
        h.collisions = h.collisions || one.collisions;
    }
    return h;
}

BulletPhysics::Hearing BulletPhysics::hearingOfTree(const GameObject& o) {
    Hearing h = hearingOf(o);
    for (const Transform* child : o.transform().children()) {
        Hearing k = hearingOfTree(child->gameObject());
        h.triggers = h.triggers || k.triggers;
        h.collisions = h.collisions || k.collisions;
    }
    return h;
}

size_t BulletPhysics::componentCount(const ColliderRec& r) const {
    size_t n = r.object_->components().size();
    if (r.body) n += r.body->transform->gameObject().components().size();
    return n;
}

void BulletPhysics::hear(ColliderRec& r) {
    Hearing h = hearingOf(*r.object_);
    if (r.body && &r.body->transform->gameObject() != r.object_) {
        Hearing k = hearingOf(r.body->transform->gameObject());
        h.triggers = h.triggers || k.triggers;
        h.collisions = h.collisions || k.collisions;
    }
    r.tag.hearsTriggers = h.triggers;
    r.tag.hearsCollisions = h.collisions;
    r.heardComponents = componentCount(r);
}

Physics::StepStats BulletPhysics::stepStats() const {
    return {steps_, world_->dispatcher.tested};
}

void BulletPhysics::startRecording() {
    recorder_ = std::make_unique<BulletRecorder>();
}

std::unique_ptr<PhysicsReplay> BulletPhysics::takeRecording() {
    if (!recorder_) return nullptr;
    auto replay = recorder_->finish();
    recorder_.reset();
    return replay;
}

// ---- Stepping -----------------------------------------------------------------------------

void BulletPhysics::physicsStep(Engine&, double dt) {
    // The step itself brings every object's bounds up to date in the broadphase (the world
    // updates all of them): its sync only sets poses.
    stepping_ = dt > 0;
    syncTransforms();
    stepping_ = false;
    if (dt > 0) {
        sleepWithBodies();
        clearTriggerManifolds();
        if (recorder_) recorder_->beforeStep(world_->world, layerTable_, static_cast<btScalar>(dt));
        world_->world.stepSimulation(static_cast<btScalar>(dt), 0);
        if (recorder_) recorder_->afterStep(world_->world);
        ++steps_;
        writeBack();
        gatherContacts();
    }
    if (!unloading_) tracker_.deliver();
}

void BulletPhysics::sleepWithBodies() {
    // A body's own triggers rest when it rests: a pile of dropped logs then costs no trigger
    // tests among itself and reports no stays, while anything awake that comes near still
    // meets them. The body's state is the one its last step left.
    for (auto& c : colliders_) {
        if (!c->object || !c->body || !c->body->body || !c->body->inWorld) continue;
        bool awake = c->body->body->isActive();
        if (awake != c->object->isActive())
            c->object->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
}

void BulletPhysics::clearTriggerManifolds() {
    // Old trigger points would otherwise stay "penetrating" for many steps after the other
    // collider has left. A pair that rests on both sides is not tested again: it keeps its
    // points and goes quiet instead of ending.
    auto& d = world_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        if (!m->getBody0()->isActive() && !m->getBody1()->isActive()) continue;
        if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse())
            m->clearManifold();
    }
}

void BulletPhysics::writeBack() {
    auto& moving = moving_;
    moving.clear();
    for (auto& b : bodies_) {
        auto& st = simState(*b->rigidbody);
        if (b->applied.kinematic || !b->inWorld) {
            st.sleeping = false;
            continue;
        }
        st.sleeping = !b->body->isActive();
        if (b->body->isActive()) moving.push_back({depthOf(*b->transform), moving.size(), b.get()});
    }
    // Parents first: a child's world pose is written against its parent's new one. Ties keep
    // the bodies' order (a stable sort's, without its buffer).
    std::sort(moving.begin(), moving.end(), [](const Moving& x, const Moving& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.order < y.order;
    });
    for (auto& [depth, order, b] : moving) {
        btTransform pose = b->body->getWorldTransform() * b->frame.inverse();
        Transform& t = *b->transform;
        t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
        auto& st = simState(*b->rigidbody);
        st.velocity = fromBt(b->body->getLinearVelocity());
        st.angularVelocity = fromBt(b->body->getAngularVelocity());
    }
    for (auto& [depth, order, b] : moving) b->worldVersion = b->transform->worldVersion();
}

ColliderRec* BulletPhysics::colliderOf(const btCollisionObject* o, int childIndex) const {
    auto* tag = o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    if (!tag->body) return nullptr;
    auto& kids = tag->body->children;
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < kids.size())
        return kids[static_cast<size_t>(childIndex)];
    return kids.size() == 1 ? kids.front() : nullptr;
}

TrackedSide BulletPhysics::sideOf(ColliderRec& c) const {
    TrackedSide s;
    s.serial = c.serial;
    s.collider = c.collider->ref<Collider>();
    if (c.body) s.velocity = c.body->velocityBeforeStep;
    return s;
}

void BulletPhysics::gatherContacts() {
    tracker_.beginStep();
    auto& d = world_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool asleep = !o0->isActive() && !o1->isActive();
        // The points of a manifold mostly belong to one pair of colliders: it is looked up once.
        const ColliderRec *last0 = nullptr, *last1 = nullptr;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            ColliderRec* c0 = colliderOf(o0, p.m_index0);
            ColliderRec* c1 = colliderOf(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            float dist = static_cast<float>(p.getDistance());
            if (trigger ? dist >= 0 : dist > kTouchDistance) continue;
            bool again = c0 == last0 && c1 == last1;
            last0 = c0;
            last1 = c1;
            if (asleep) {
                if (!again) tracker_.keepQuiet(c0->serial, c1->serial, trigger);
                continue;
            }
            if (trigger) {
                if (!again) tracker_.touch(sideOf(*c0), sideOf(*c1), true, nullptr);
                continue;
            }
            RawContact raw;
            raw.pointOnA = fromBt(p.getPositionWorldOnA());
            raw.pointOnB = fromBt(p.getPositionWorldOnB());
            raw.normalOnB = fromBt(p.m_normalWorldOnB);
            raw.distance = dist;
            if (again)
                tracker_.addToLast(raw);
            else
                tracker_.touch(sideOf(*c0), sideOf(*c1), false, &raw);
        }
    }
    tracker_.endStep();
}

// ---- Settings -----------------------------------------------------------------------------

void BulletPhysics::setGravity(Vec3 g) {
    gravity_ = g;
    world_->world.setGravity(toBt(g));
    for (auto& b : bodies_)
        if (b->body) {
            bool falls = b->applied.useGravity && !b->applied.kinematic;
            b->body->setGravity(falls ? toBt(g) : btVector3(0, 0, 0));
            if (falls) b->body->activate(true);
        }
}

void BulletPhysics::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31 || layersCollide(a, b) == collide) return;
    auto set = [&](int x, int y) {
        auto& row = layerTable_[static_cast<size_t>(x)];
        row = collide ? (row | layerBit(y)) : (row & ~layerBit(y));
    };
    set(a, b);
    set(b, a);
    // Pairs are filtered as they form: everything goes back in at the next sync.
    for (auto& c : colliders_) takeOut(*c);
    for (auto& body : bodies_) body->applied.layer = -1;
}

bool BulletPhysics::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerTable_[static_cast<size_t>(a)] & layerBit(b)) != 0;
}

// ---- Scene loads --------------------------------------------------------------------------

void BulletPhysics::sceneUnloading(Engine&) {
    unloading_ = true;
    tracker_.clear();
}

void BulletPhysics::sceneLoaded(Engine&) {
    unloading_ = false;
    tracker_.clear();
}

}  // namespace hewn::bullet

namespace hewn {

Physics& addPhysics(Engine& engine) {
    return EngineHost(engine).addSystem(std::make_unique<bullet::BulletPhysics>(engine));
}

}  // namespace hewn
