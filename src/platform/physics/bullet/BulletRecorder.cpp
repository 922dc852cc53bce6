// The recording of a run's steps, and the replay that steps the same world with Bullet alone.
#include "platform/physics/bullet/BulletRecorder.h"

#include <chrono>

#include "platform/physics/bullet/BulletRecords.h"
#include "platform/physics/bullet/BulletWorld.h"

namespace hewn::bullet {

namespace {

// Turns a running Bullet world into a list of steps, then plays that list into a world of its own
// and times it. Before a step, the recorder compares the world's objects with those it knew and
// notes which left, which joined and whose state differs from what the last step left behind.
// After the step it stores the resulting states for the next comparison, so the two calls must
// come in pairs around each step. Finishing moves the steps and the copied shapes into the replay,
// which tells objects apart by number alone, not by game pointers.
RecordedState stateOf(const btCollisionObject& o, uint32_t id) {
    RecordedState s;
    s.id = id;
    s.pose = o.getWorldTransform();
    s.interpolation = o.getInterpolationWorldTransform();
    if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
        s.linear = rb->getLinearVelocity();
        s.angular = rb->getAngularVelocity();
    }
    s.activation = o.getActivationState();
    return s;
}

// Exact comparison with no tolerance: the smallest change counts as a new state. A NaN never
// equals itself, so such a state is recorded at each step.
bool same(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

// The ids are left out, since the caller compares two states of one object.
bool same(const RecordedState& a, const RecordedState& b) {
    return same(a.pose, b.pose) && same(a.interpolation, b.interpolation) && a.linear == b.linear &&
           a.angular == b.angular && a.activation == b.activation;
}

// Copies the triangles of a mesh shape.
class TriangleCopy : public btInternalTriangleIndexCallback {
  public:
    explicit TriangleCopy(btTriangleMesh& mesh) : mesh_(mesh) {}
    // The vertices are copied into the new mesh, so the copy doesn't depend on the game's vertex
    // buffers.
    void internalProcessTriangleIndex(btVector3* t, int, int) override {
        mesh_.addTriangle(t[0], t[1], t[2]);
    }

  private:
    btTriangleMesh& mesh_;
};

// The game's pair filter on recorded tags.
struct ReplayTag {
    uint32_t body = 0;
    int layer = 0;
    bool hearsTriggers = true, hearsCollisions = true;
};

class ReplayFilter : public btOverlapFilterCallback {
  public:
    explicit ReplayFilter(const std::array<uint32_t, 32>& table) : table_(table) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return pairNeedsTest<ReplayTag>(table_, p0, p1);
    }

  private:
    // A reference, so the table must outlive the filter. In run() it is the replay's own member.
    const std::array<uint32_t, 32>& table_;
};

class BulletReplay final : public PhysicsReplay {
  public:
    BulletReplay(std::vector<RecordedStep> steps, std::vector<std::unique_ptr<btCollisionShape>> s,
                 std::vector<std::unique_ptr<btTriangleMesh>> m, std::array<uint32_t, 32> layers,
                 btVector3 gravity)
        : steps_(std::move(steps)),
          shapes_(std::move(s)),
          meshes_(std::move(m)),
          layers_(layers),
          gravity_(gravity) {}

    uint64_t steps() const override { return steps_.size(); }
    // Stays 0 until run() has finished, then holds the count of the latest run.
    uint64_t testedPairs() const override { return tested_; }

    // Builds a fresh world on each call and leaves the recorded steps untouched. Objects are
    // changed in the order removed, added, states. States must follow additions, because add()
    // sets no pose and a new object's pose arrives in the same step's state list.
    double run() override {
        ReplayFilter filter(layers_);
        btDefaultCollisionConfiguration config;
        CountingDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(gravity_);
        // The nodes of this map don't move when it grows, which matters because Bullet keeps
        // pointers to the objects and tags inside them.
        std::unordered_map<uint32_t, Live> live;
        double seconds = 0;
        for (const RecordedStep& step : steps_) {
            for (uint32_t id : step.removed) {
                auto it = live.find(id);
                if (it == live.end()) continue;
                remove(world, it->second);
                live.erase(it);
            }
            for (const RecordedObject& o : step.added) add(world, live[o.id], o);
            for (const RecordedState& s : step.states) {
                auto it = live.find(s.id);
                if (it == live.end()) continue;
                btCollisionObject& o = *it->second.object;
                o.setWorldTransform(s.pose);
                o.setInterpolationWorldTransform(s.interpolation);
                if (btRigidBody* rb = btRigidBody::upcast(&o)) {
                    rb->setLinearVelocity(s.linear);
                    rb->setAngularVelocity(s.angular);
                }
                // The forced call is needed because setActivationState() refuses to leave the
                // states that disable deactivation or simulation.
                if (o.getActivationState() != s.activation) o.forceActivationState(s.activation);
                // Brings the broadphase box to the pose just set, as setWorldTransform() changes
                // only the object.
                world.updateSingleAabb(&o);
            }
            auto t0 = std::chrono::steady_clock::now();
            // With 0 as the substep limit, Bullet takes a single step of dt itself and doesn't
            // split it or carry time over. The clock is read right around this call, so replaying
            // the changes above isn't counted.
            world.stepSimulation(step.dt, 0);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        tested_ = dispatcher.tested;
        // The map is destroyed before the world, as it was declared later, so the world must let
        // go of the objects first or its destructor would reach freed ones.
        for (auto& [id, l] : live) remove(world, l);
        return seconds;
    }

  private:
    struct Live {
        std::unique_ptr<btCollisionObject> object;
        ReplayTag tag;
    };
    static void remove(btDiscreteDynamicsWorld& world, Live& l) {
        if (btRigidBody* rb = btRigidBody::upcast(l.object.get()))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(l.object.get());
    }
    // Flags, tag and shape are set before the object joins, since Bullet consults the flags and
    // the pair filter while adding it.
    static void add(btDiscreteDynamicsWorld& world, Live& l, const RecordedObject& o) {
        l.tag = {o.body, o.layer, o.hearsTriggers, o.hearsCollisions};
        if (o.rigid) {
            // No motion state is given, so the body starts at the identity pose until its recorded
            // state is applied.
            btRigidBody::btRigidBodyConstructionInfo info(o.mass, nullptr, o.shape, o.inertia);
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setFlags(o.rigidFlags);
            rb->setDamping(o.linearDamping, o.angularDamping);
            rb->setLinearFactor(o.linearFactor);
            rb->setAngularFactor(o.angularFactor);
            rb->setSleepingThresholds(o.linearSleep, o.angularSleep);
            l.object = std::move(rb);
        } else {
            l.object = std::make_unique<btCollisionObject>();
            l.object->setCollisionShape(o.shape);
        }
        btCollisionObject& c = *l.object;
        c.setCollisionFlags(o.collisionFlags);
        c.setFriction(o.friction);
        c.setRestitution(o.restitution);
        c.setUserPointer(&l.tag);
        if (btRigidBody* rb = btRigidBody::upcast(&c)) {
            world.addRigidBody(rb, o.group, o.mask);
            // Must follow addRigidBody(), which can put the world's gravity on the body and would
            // overwrite the recorded one.
            rb->setGravity(o.gravity);
        } else {
            world.addCollisionObject(&c, o.group, o.mask);
        }
    }

    std::vector<RecordedStep> steps_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
    std::array<uint32_t, 32> layers_;
    btVector3 gravity_;
    uint64_t tested_ = 0;
};

}  // namespace

// Gives a body the same number each time it is seen. Numbers come from the counter that object ids
// use: a first object may take 1, its body 2 and the next object 3.
uint32_t BulletRecorder::bodyId(const void* body) {
    if (!body) return 0;
    auto [it, inserted] = bodies_.try_emplace(body, 0);
    if (inserted) it->second = nextId_++;
    return it->second;
}

// Makes a deep copy owned by shapes_, so the recording survives the game changing or freeing the
// original. The returned pointer is borrowed.
btCollisionShape* BulletRecorder::copyShape(const btCollisionShape* s) {
    std::unique_ptr<btCollisionShape> out;
    switch (s ? s->getShapeType() : EMPTY_SHAPE_PROXYTYPE) {
        case BOX_SHAPE_PROXYTYPE: {
            auto* b = static_cast<const btBoxShape*>(s);
            // The constructor expects the size with margin, and setMargin() then keeps the outer
            // size: half extents of 0.5 with a margin of 0.1 give a core of 0.4 that still reaches
            // 0.5.
            auto c = std::make_unique<btBoxShape>(b->getHalfExtentsWithMargin());
            c->setMargin(b->getMargin());
            out = std::move(c);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            out =
                std::make_unique<btSphereShape>(static_cast<const btSphereShape*>(s)->getRadius());
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            // Bullet's constructors take the full distance between the cap centres, while the
            // getter returns half: 0.5 becomes 1.
            btScalar r = c->getRadius(), h = 2 * c->getHalfHeight();
            if (c->getUpAxis() == 0)
                out = std::make_unique<btCapsuleShapeX>(r, h);
            else if (c->getUpAxis() == 2)
                out = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                out = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            auto* m = static_cast<const btBvhTriangleMeshShape*>(s);
            auto mesh = std::make_unique<btTriangleMesh>();
            TriangleCopy copy(*mesh);
            btVector3 far(1e30f, 1e30f, 1e30f);
            m->getMeshInterface()->InternalProcessAllTriangles(&copy, -far, far);
            out = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            // The shape only points at its mesh, so the mesh is kept here and handed on with the
            // shapes.
            meshes_.push_back(std::move(mesh));
            break;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCompoundShape*>(s);
            auto copy = std::make_unique<btCompoundShape>(false);
            // Children are copied first and owned by shapes_ as well, because a compound doesn't
            // own its child shapes.
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                copy->addChildShape(c->getChildTransform(i), copyShape(c->getChildShape(i)));
            out = std::move(copy);
            break;
        }
        default:
            // A null shape, or a type with no case above, becomes an empty shape: the object keeps
            // its place in the recording but touches nothing.
            out = std::make_unique<btEmptyShape>();
            break;
    }
    btCollisionShape* raw = out.get();
    shapes_.push_back(std::move(out));
    return raw;
}

RecordedObject BulletRecorder::describe(const btCollisionObject& o, uint32_t id) {
    RecordedObject r;
    r.id = id;
    r.shape = copyShape(o.getCollisionShape());
    r.collisionFlags = o.getCollisionFlags();
    if (const btBroadphaseProxy* p = o.getBroadphaseHandle()) {
        r.group = p->m_collisionFilterGroup;
        r.mask = p->m_collisionFilterMask;
    }
    r.friction = o.getFriction();
    r.restitution = o.getRestitution();
    // The user pointer must be null or an ObjectTag, because the cast can't check it.
    const auto* tag = static_cast<const ObjectTag*>(o.getUserPointer());
    r.body = tag ? bodyId(tag->body) : 0;
    if (tag) {
        r.layer = tag->layer;
        r.hearsTriggers = tag->hearsTriggers;
        r.hearsCollisions = tag->hearsCollisions;
    }
    if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
        r.rigid = true;
        // An inverse mass of 0.5 gives 2. Zero stays zero, which Bullet reads as a body that
        // forces don't move, and avoids a division by zero.
        r.mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
        r.inertia = rb->getLocalInertia();
        r.linearDamping = rb->getLinearDamping();
        r.angularDamping = rb->getAngularDamping();
        r.linearFactor = rb->getLinearFactor();
        r.angularFactor = rb->getAngularFactor();
        r.gravity = rb->getGravity();
        r.linearSleep = rb->getLinearSleepingThreshold();
        r.angularSleep = rb->getAngularSleepingThreshold();
        r.rigidFlags = rb->getFlags();
    }
    return r;
}

// Call right before the step, once the game has made its changes. Layers and gravity are
// overwritten each time, so the replay gets those of the last recorded step.
void BulletRecorder::beforeStep(btDiscreteDynamicsWorld& world,
                                const std::array<uint32_t, 32>& layers, btScalar dt) {
    layers_ = layers;
    gravity_ = world.getGravity();
    ++generation_;
    RecordedStep step;
    step.dt = dt;
    auto& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        Key key;
        key.shape = o->getCollisionShape();
        key.flags = o->getCollisionFlags();
        if (const btBroadphaseProxy* p = o->getBroadphaseHandle()) {
            key.group = p->m_collisionFilterGroup;
            key.mask = p->m_collisionFilterMask;
        }
        // The revision grows when children are added or removed, which reveals a rebuilt compound
        // whose pointer is unchanged.
        if (key.shape && key.shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
            key.revision = static_cast<const btCompoundShape*>(key.shape)->getUpdateRevision();
        if (const btRigidBody* rb = btRigidBody::upcast(o)) key.invMass = rb->getInvMass();
        auto it = known_.find(o);
        // A changed key is treated as one object leaving and another joining: an object known as 4
        // may return as 9, with 4 in removed and 9 in added and states.
        bool fresh = it == known_.end() || !(it->second.key == key);
        if (fresh) {
            if (it != known_.end()) step.removed.push_back(it->second.id);
            Known k;
            k.id = nextId_++;
            k.key = key;
            step.added.push_back(describe(*o, k.id));
            it = known_.insert_or_assign(o, k).first;
        }
        it->second.seen = generation_;
        RecordedState now = stateOf(*o, it->second.id);
        // An untouched object is left out, as the replay's own step is relied on to bring it
        // there. A fresh one is always written, having no earlier result to compare with.
        if (fresh || !same(now, it->second.after)) step.states.push_back(now);
    }
    // Objects not stamped with this generation are no longer in the world. Only their stored id is
    // used, since the pointer may already be dangling.
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->second.seen == generation_) {
            ++it;
            continue;
        }
        step.removed.push_back(it->second.id);
        it = known_.erase(it);
    }
    steps_.push_back(std::move(step));
}

void BulletRecorder::afterStep(btDiscreteDynamicsWorld&) {
    // Reads through the stored pointers, so no object seen by beforeStep() may be destroyed before
    // this call.
    for (auto& [o, k] : known_) k.after = stateOf(*o, k.id);
}

// Call once, after the last step: the steps and shapes are moved out, while known_ still lists
// objects that a later recording would not add again.
std::unique_ptr<PhysicsReplay> BulletRecorder::finish() {
    return std::make_unique<BulletReplay>(std::move(steps_), std::move(shapes_), std::move(meshes_),
                                          layers_, gravity_);
}

}  // namespace hewn::bullet
