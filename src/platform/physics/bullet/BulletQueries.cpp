// Ray casts, sphere sweeps and overlap tests against the Bullet world, each collider once.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>          // point depth inside a shape
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>  // ray cast flags

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/physics/Collider.h"
#include "platform/physics/bullet/BulletMath.h"
#include "platform/physics/bullet/BulletPhysics.h"

namespace hewn::bullet {

namespace {

// Rays and sweeps are capped here; an infinite ray is a long one.
constexpr float kFarthest = 1e5f;

// A ray that starts this deep inside a collider does not see it; one that starts on its surface
// or just under it (a character's feet at rest) hits it at its origin.
constexpr float kSkin = 0.005f;

// Keeps the nearest hit of every collider in a list the facility keeps between queries. The
// hit fraction is never lowered, so that Bullet goes on reporting hits beyond the first.
class HitsByCollider {
  public:
    explicit HitsByCollider(std::vector<QueryHit>& list) : list_(list) { list_.clear(); }
    void offer(ColliderRec* c, float fraction, Vec3 point, Vec3 normal) {
        list_.push_back({c, list_.size(), fraction, point, normal});
    }
    // One hit per collider, its nearest (the first offered of equal ones), by collider.
    std::vector<QueryHit>& nearest() {
        std::sort(list_.begin(), list_.end(), [](const QueryHit& a, const QueryHit& b) {
            if (a.collider != b.collider) return a.collider < b.collider;
            if (a.fraction != b.fraction) return a.fraction < b.fraction;
            return a.order < b.order;
        });
        auto last = std::unique(list_.begin(), list_.end(),
                                [](auto& a, auto& b) { return a.collider == b.collider; });
        list_.erase(last, list_.end());
        return list_;
    }

  private:
    std::vector<QueryHit>& list_;
};

// Only the nearest hit, the lower serial of equally near ones: what the first of a full list,
// nearest first and by serial, would be.
class NearestHit {
  public:
    void offer(ColliderRec* c, float fraction, Vec3 point, Vec3 normal) {
        if (best.collider && (fraction > best.fraction ||
                              (fraction == best.fraction && c->serial >= best.collider->serial)))
            return;
        best = {c, 0, fraction, point, normal};
    }
    QueryHit best;
};

// Nearest first, then by serial: every collider is in the list once.
void sortHits(std::vector<QueryHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->serial < b.collider->serial;
    });
}

// Whether any collider of a proxy's object could pass the filter: those that cannot are not
// worth a narrowphase test, whose hits the filter would drop anyway.
template <class Accept>
bool mayAccept(const btBroadphaseProxy* proxy, const Accept& accept) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* tag = o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
    // An object without a tag cannot be traced to a collider, so it is skipped.
    if (!tag) return false;
    if (tag->collider) return accept(*tag->collider);
    if (!tag->body) return false;
    // One acceptable child is enough to let the whole compound through. The others are then tested
    // as well, which is why addSingleResult filters again for the collider actually hit.
    for (const ColliderRec* c : tag->body->children)
        if (accept(*c)) return true;
    return false;
}

// For a compound, Bullet passes the number of the child in m_triangleIndex. The info is null for a
// plain convex shape, which gives -1.
int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Casts from a skin behind the origin, so that a surface the ray starts on (or just under)
// is hit at distance 0 whatever its shape; a collider the origin lies deeper inside is left out.
// Resolve, Accept and Depth are small lambdas kept by value: a query allocates nothing.
template <class Hits, class Resolve, class Accept, class Depth>
class RayGather : public btCollisionWorld::RayResultCallback {
  public:
    RayGather(Hits& hits, Vec3 origin, Vec3 direction, float length, Resolve resolve, Accept accept,
              Depth depth)
        : hits_(hits),
          origin_(toBt(origin)),
          dir_(toBt(direction)),
          from_(origin_ - dir_ * kSkin),
          to_(origin_ + dir_ * length),
          span_(length + kSkin),
          resolve_(resolve),
          accept_(accept),
          depth_(depth) {
        // The GJK cast reports a ray that starts on a convex surface; the default cast misses
        // surfaces within a few centimetres of the origin.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    const btVector3& from() const { return from_; }
    const btVector3& to() const { return to_; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mayAccept(proxy, accept_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        ColliderRec* c = resolve_(r.m_collisionObject, childIndexOf(r.m_localShapeInfo));
        if (!c || !accept_(*c)) return m_closestHitFraction;
        float along = static_cast<float>(r.m_hitFraction) * span_ - kSkin;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (along < kSkin) {
            if (depth_(*c, origin_) < -kSkin) return m_closestHitFraction;
            if (r.m_hitFraction <= 0 || n.length2() < 1e-6f) n = -dir_;
            along = std::max(along, 0.0f);
        }
        // "fraction" here is the distance along the ray
        hits_.offer(c, along, fromBt(origin_ + dir_ * along), fromBt(n).normalized());
        return m_closestHitFraction;
    }

  private:
    Hits& hits_;
    // Declaration order matters: members are initialised in this order, and from_ and to_ are
    // computed from origin_ and dir_.
    btVector3 origin_, dir_, from_, to_;
    float span_;
    Resolve resolve_;
    Accept accept_;
    Depth depth_;
};

template <class Resolve, class Accept>
class SweepGather : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepGather(HitsByCollider& hits, Resolve resolve, Accept accept)
        : hits_(hits), resolve_(resolve), accept_(accept) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mayAccept(proxy, accept_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        ColliderRec* c = resolve_(r.m_hitCollisionObject, childIndexOf(r.m_localShapeInfo));
        if (!c || !accept_(*c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        hits_.offer(c, static_cast<float>(r.m_hitFraction), fromBt(r.m_hitPointLocal),
                    fromBt(n).normalized());
        return m_closestHitFraction;
    }

  private:
    HitsByCollider& hits_;
    Resolve resolve_;
    Accept accept_;
};

// Colliders that overlap a probe object that is not in the world.
template <class Resolve, class Accept>
class OverlapGather : public btCollisionWorld::ContactResultCallback {
  public:
    OverlapGather(HitsByCollider& hits, const btCollisionObject& probe, Resolve resolve,
                  Accept accept)
        : hits_(hits), probe_(probe), resolve_(resolve), accept_(accept) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mayAccept(proxy, accept_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool probeFirst = w0->getCollisionObject() == &probe_;
        const btCollisionObject* other = (probeFirst ? w1 : w0)->getCollisionObject();
        ColliderRec* c = resolve_(other, probeFirst ? index1 : index0);
        if (!c || !accept_(*c)) return 0;
        btVector3 p = probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        hits_.offer(c, 0, fromBt(p), {});
        return 0;
    }

  private:
    HitsByCollider& hits_;
    // Compared by address, so it must be the very object given to contactTest and must outlive
    // this callback.
    const btCollisionObject& probe_;
    Resolve resolve_;
    Accept accept_;
};

// Where a segment from `from` to `to` (in the box's frame) first enters a box of these half
// extents, as a fraction of the way, with the face's normal; none for a segment that starts
// inside (a ray does not see what it starts in) or misses.
bool enterBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
              btVector3& normal) {
    const btVector3 d = to - from;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - from[i]) / d[i];
        btScalar t1 = (half[i] - from[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // starts inside
    normal.setZero();
    normal[axis] = d[axis] > 0 ? -1 : 1;
    fraction = enter;
    return true;
}

// The world's ray test, but a box (alone or the child of a compound of boxes) is met with a
// slab test in place of the general convex cast: most rays are ground probes onto boxes, and
// the cast costs a hundred times as much for the same face.
class RayWalk : public btBroadphaseRayCallback {
  public:
    RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : from_(from), to_(to), cb_(cb) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb_.m_closestHitFraction == 0) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb_.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            box(o, static_cast<const btBoxShape&>(*shape), pose, nullptr);
            return true;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && allBoxes(*shape)) {
            const auto& compound = static_cast<const btCompoundShape&>(*shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                btCollisionWorld::LocalShapeInfo info;
                info.m_shapePart = -1;
                info.m_triangleIndex = i;
                box(o, static_cast<const btBoxShape&>(*compound.getChildShape(i)),
                    pose * compound.getChildTransform(i), &info);
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                        btTransform(btQuaternion::getIdentity(), to_), o, shape,
                                        pose, cb_);
        return true;
    }

  private:
    static bool allBoxes(const btCollisionShape& shape) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        return true;
    }
    void box(const btCollisionObject* o, const btBoxShape& shape, const btTransform& pose,
             btCollisionWorld::LocalShapeInfo* info) {
        btTransform inverse = pose.inverse();
        btScalar fraction = 0;
        btVector3 normal;
        if (!enterBox(inverse(from_), inverse(to_), shape.getHalfExtentsWithMargin(), fraction,
                      normal))
            return;
        if (fraction >= cb_.m_closestHitFraction) return;
        btCollisionWorld::LocalRayResult r(o, info, pose.getBasis() * normal, fraction);
        cb_.addSingleResult(r, true);
    }

    btVector3 from_, to_;
    btCollisionWorld::RayResultCallback& cb_;
};

// A usable query direction and length, or none for a zero direction or a bad number.
bool prepare(Vec3 origin, Vec3& direction, float& length) {
    // NaN needs its own test because NaN <= 0 is false. An infinite length passes and is cut to
    // kFarthest below, so infinity becomes 100000 while 5 stays 5.
    if (!finite(origin) || !finite(direction) || std::isnan(length) || length <= 0) return false;
    direction = direction.normalized();
    // Checked after normalizing, so a caller that gets true holds a unit direction. Both direction
    // and length are changed in the caller's variables.
    if (direction.lengthSquared() == 0) return false;
    length = std::min(length, kFarthest);
    return true;
}

}  // namespace

btTransform BulletPhysics::worldPoseOf(const ColliderRec& c) const {
    if (!c.child) return c.object->getWorldTransform();
    // Read from right to left: collider to body, body to Bullet's own body frame, then to the
    // world. Without rotations, a local height of 1.5, a frame height of 1 and a Bullet body at
    // height 5 give 5 - 1 + 1.5 = 5.5.
    return c.body->body->getWorldTransform() * c.body->frame.inverse() * c.local;
}

float BulletPhysics::signedDistance(const ColliderRec& c, const btVector3& p) const {
    // Infinity counts as far outside, so RayGather does not drop such a collider for depth.
    const btCollisionShape* shape = c.shape.shape.get();
    // A triangle mesh is a surface with no inside.
    if (!shape || !shape->isConvex()) return kInfinity;
    btGjkEpaSolver2::sResults results;
    // The 0 is the radius of the sphere Bullet uses for the point, so the result is the distance
    // of the point itself.
    return static_cast<float>(btGjkEpaSolver2::SignedDistance(
        p, 0, static_cast<const btConvexShape*>(shape), worldPoseOf(c), results));
}

// Both conditions must hold: the layer is in the mask, and a trigger passes only with
// QueryTriggers::Collide.
bool BulletPhysics::accepts(const ColliderRec& c, uint32_t mask, QueryTriggers triggers) const {
    if ((mask & layerBit(c.layer)) == 0) return false;
    return triggers == QueryTriggers::Collide || !c.trigger;
}

RaycastHit BulletPhysics::toHit(const ColliderRec& c, Vec3 point, Vec3 normal,
                                float distance) const {
    RaycastHit h;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.collider = c.collider;
    return h;
}

void BulletPhysics::raycastAll(std::vector<RaycastHit>& out, Vec3 origin, Vec3 direction,
                               float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    out.clear();
    if (!prepare(origin, direction, maxDistance)) return;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery(layerMask, triggers);
    HitsByCollider hits(queryHits_);
    RayGather cb(
        hits, origin, direction, maxDistance,
        [this](const btCollisionObject* o, int i) { return colliderOf(o, i); },
        [this, layerMask, triggers](const ColliderRec& c) {
            return accepts(c, layerMask, triggers);
        },
        [this](const ColliderRec& c, const btVector3& p) { return signedDistance(c, p); });
    RayWalk walk(cb.from(), cb.to(), cb);
    world_->world.getBroadphase()->rayTest(cb.from(), cb.to(), walk);
    std::vector<QueryHit>& found = hits.nearest();
    sortHits(found);
    for (const QueryHit& h : found)
        out.push_back(toHit(*h.collider, h.point, h.normal, h.fraction));
}

std::optional<RaycastHit> BulletPhysics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggers triggers) {
    if (!prepare(origin, direction, maxDistance)) return std::nullopt;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery(layerMask, triggers);
    NearestHit hit;
    RayGather cb(
        hit, origin, direction, maxDistance,
        [this](const btCollisionObject* o, int i) { return colliderOf(o, i); },
        [this, layerMask, triggers](const ColliderRec& c) {
            return accepts(c, layerMask, triggers);
        },
        [this](const ColliderRec& c, const btVector3& p) { return signedDistance(c, p); });
    RayWalk walk(cb.from(), cb.to(), cb);
    world_->world.getBroadphase()->rayTest(cb.from(), cb.to(), walk);
    const QueryHit& b = hit.best;
    if (!b.collider) return std::nullopt;
    return toHit(*b.collider, b.point, b.normal, b.fraction);
}

std::optional<RaycastHit> BulletPhysics::raycast(const Collider& only, Vec3 origin, Vec3 direction,
                                                 float maxDistance) {
    if (!prepare(origin, direction, maxDistance)) return std::nullopt;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery(layerBit(only.gameObject().layer()), QueryTriggers::Collide);
    auto* rec = static_cast<ColliderRec*>(simState(const_cast<Collider&>(only)).backend);
    if (!rec || !rec->inPlace || !rec->shape.shape) return std::nullopt;
    const btCollisionObject* object = rec->child ? rec->body->body.get() : rec->object.get();
    btTransform pose = worldPoseOf(*rec);
    NearestHit hit;
    RayGather cb(
        hit, origin, direction, maxDistance, [rec](const btCollisionObject*, int) { return rec; },
        [](const ColliderRec&) { return true; },
        [this](const ColliderRec& c, const btVector3& p) { return signedDistance(c, p); });
    btTransform fromT(btQuaternion::getIdentity(), cb.from());
    btTransform toT(btQuaternion::getIdentity(), cb.to());
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object),
                                    rec->shape.shape.get(), pose, cb);
    const QueryHit& b = hit.best;
    if (!b.collider) return std::nullopt;
    return toHit(*b.collider, b.point, b.normal, b.fraction);
}

void BulletPhysics::sphereCastAll(std::vector<RaycastHit>& out, Vec3 origin, float radius,
                                  Vec3 direction, float maxDistance, uint32_t layerMask,
                                  QueryTriggers triggers) {
    out.clear();
    if (!prepare(origin, direction, maxDistance) || !std::isfinite(radius)) return;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery(layerMask, triggers);
    btSphereShape sphere(std::max(radius, 1e-3f));
    btTransform fromT(btQuaternion::getIdentity(), toBt(origin));
    btTransform toT(btQuaternion::getIdentity(), toBt(origin + direction * maxDistance));
    auto resolve = [this](const btCollisionObject* o, int i) { return colliderOf(o, i); };
    auto accept = [this, layerMask, triggers](const ColliderRec& c) {
        return accepts(c, layerMask, triggers);
    };

    HitsByCollider swept(queryHits_);
    SweepGather sweep(swept, resolve, accept);
    world_->world.convexSweepTest(&sphere, fromT, toT, sweep, 0);

    // The sweep misses what the sphere already overlaps; those come first, at distance 0.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(fromT);
    HitsByCollider overlapping(queryOverlaps_);
    OverlapGather start(overlapping, probe, resolve, accept);
    world_->world.contactTest(&probe, start);

    // A collider in both lists is met at the start.
    std::vector<QueryHit>& a = swept.nearest();
    std::vector<QueryHit>& b = overlapping.nearest();
    for (QueryHit& h : a) h.fraction *= maxDistance;
    for (QueryHit& h : b) {
        h.fraction = 0;
        h.normal = -direction;
    }
    size_t kept = 0;
    for (size_t i = 0, j = 0; i < a.size(); ++i) {
        while (j < b.size() && b[j].collider < a[i].collider) ++j;
        if (j < b.size() && b[j].collider == a[i].collider) continue;
        a[kept++] = a[i];
    }
    a.resize(kept);
    a.insert(a.end(), b.begin(), b.end());
    sortHits(a);
    for (const QueryHit& h : a) out.push_back(toHit(*h.collider, h.point, h.normal, h.fraction));
}

void BulletPhysics::overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius,
                                  uint32_t layerMask, QueryTriggers triggers) {
    out.clear();
    if (!finite(center) || !std::isfinite(radius) || radius <= 0) return;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery(layerMask, triggers);
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    HitsByCollider hits(queryHits_);
    OverlapGather cb(
        hits, probe, [this](const btCollisionObject* o, int i) { return colliderOf(o, i); },
        [this, layerMask, triggers](const ColliderRec& c) {
            return accepts(c, layerMask, triggers);
        });
    world_->world.contactTest(&probe, cb);
    std::vector<QueryHit>& found = hits.nearest();
    std::sort(found.begin(), found.end(),
              [](auto& a, auto& b) { return a.collider->serial < b.collider->serial; });
    for (const QueryHit& h : found) out.push_back(h.collider->collider);
}

}  // namespace hewn::bullet
