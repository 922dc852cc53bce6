// Ray casts, sphere sweeps and overlap tests against the Bullet world, each collider once.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>          // point depth inside a shape
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>  // ray cast flags

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/core/Engine.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/physics/Collider.h"
#include "platform/physics/bullet/BulletMath.h"
#include "platform/physics/bullet/BulletPhysics.h"

namespace hewn::bullet {

namespace {

// Rays and sweeps are capped here; an infinite ray is a long one.
constexpr float kFarthest = 1e5f;

using Resolve = std::function<ColliderRec*(const btCollisionObject*, int childIndex)>;
using Accept = std::function<bool(const ColliderRec&)>;
// Signed distance of a point from a collider's surface, negative inside.
using Depth = std::function<float(const ColliderRec&, const btVector3&)>;

// A ray that starts this deep inside a collider does not see it; one that starts on its surface
// or just under it (a character's feet at rest) hits it at its origin.
constexpr float kSkin = 0.005f;

struct Best {
    float fraction = kInfinity;
    Vec3 point;
    Vec3 normal;
};

// Keeps the nearest hit of every collider. The hit fraction is never lowered, so that Bullet
// goes on reporting hits beyond the first.
class HitsByCollider {
  public:
    void offer(ColliderRec* c, float fraction, Vec3 point, Vec3 normal) {
        Best& b = best_[c];
        if (fraction >= b.fraction) return;
        b = {fraction, point, normal};
    }
    const std::map<ColliderRec*, Best>& all() const { return best_; }

  private:
    std::map<ColliderRec*, Best> best_;
};

// Whether any collider of a proxy's object could pass the filter: those that cannot are not
// worth a narrowphase test, whose hits the filter would drop anyway.
bool mayAccept(const btBroadphaseProxy* proxy, const Accept& accept) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* tag = o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
    if (!tag) return false;
    if (tag->collider) return accept(*tag->collider);
    if (!tag->body) return false;
    for (const ColliderRec* c : tag->body->children)
        if (accept(*c)) return true;
    return false;
}

int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Casts from a skin behind the origin, so that a surface the ray starts on (or just under)
// is hit at distance 0 whatever its shape; a collider the origin lies deeper inside is left out.
class RayGather : public btCollisionWorld::RayResultCallback {
  public:
    RayGather(Vec3 origin, Vec3 direction, float length, Resolve resolve, Accept accept,
              Depth depth)
        : origin_(toBt(origin)),
          dir_(toBt(direction)),
          from_(origin_ - dir_ * kSkin),
          to_(origin_ + dir_ * length),
          span_(length + kSkin),
          resolve_(std::move(resolve)),
          accept_(std::move(accept)),
          depth_(std::move(depth)) {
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
        hits.offer(c, along, fromBt(origin_ + dir_ * along), fromBt(n).normalized());
        return m_closestHitFraction;
    }
    HitsByCollider hits;  // "fraction" here is the distance along the ray

  private:
    btVector3 origin_, dir_, from_, to_;
    float span_;
    Resolve resolve_;
    Accept accept_;
    Depth depth_;
};

class SweepGather : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepGather(Resolve resolve, Accept accept)
        : resolve_(std::move(resolve)), accept_(std::move(accept)) {}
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
        hits.offer(c, static_cast<float>(r.m_hitFraction), fromBt(r.m_hitPointLocal),
                   fromBt(n).normalized());
        return m_closestHitFraction;
    }
    HitsByCollider hits;

  private:
    Resolve resolve_;
    Accept accept_;
};

// Colliders that overlap a probe object that is not in the world.
class OverlapGather : public btCollisionWorld::ContactResultCallback {
  public:
    OverlapGather(const btCollisionObject& probe, Resolve resolve, Accept accept)
        : probe_(probe), resolve_(std::move(resolve)), accept_(std::move(accept)) {}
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
        hits.offer(c, 0, fromBt(p), {});
        return 0;
    }
    HitsByCollider hits;

  private:
    const btCollisionObject& probe_;
    Resolve resolve_;
    Accept accept_;
};

// A usable query direction and length, or none for a zero direction or a bad number.
bool prepare(Vec3 origin, Vec3& direction, float& length) {
    if (!finite(origin) || !finite(direction) || std::isnan(length) || length <= 0) return false;
    direction = direction.normalized();
    if (direction.lengthSquared() == 0) return false;
    length = std::min(length, kFarthest);
    return true;
}

}  // namespace

btTransform BulletPhysics::worldPoseOf(const ColliderRec& c) const {
    if (!c.child) return c.object->getWorldTransform();
    return c.body->body->getWorldTransform() * c.body->frame.inverse() * c.local;
}

float BulletPhysics::signedDistance(const ColliderRec& c, const btVector3& p) const {
    const btCollisionShape* shape = c.shape.shape.get();
    // A triangle mesh is a surface with no inside.
    if (!shape || !shape->isConvex()) return kInfinity;
    btGjkEpaSolver2::sResults results;
    return static_cast<float>(btGjkEpaSolver2::SignedDistance(
        p, 0, static_cast<const btConvexShape*>(shape), worldPoseOf(c), results));
}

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

namespace {
void sortHits(std::vector<std::pair<uint64_t, RaycastHit>>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) {
        if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
        return a.first < b.first;
    });
}
}  // namespace

void BulletPhysics::raycastAll(std::vector<RaycastHit>& out, Vec3 origin, Vec3 direction,
                               float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    out.clear();
    if (!prepare(origin, direction, maxDistance)) return;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery();
    RayGather cb(
        origin, direction, maxDistance,
        [this](const btCollisionObject* o, int i) { return colliderOf(o, i); },
        [&](const ColliderRec& c) { return accepts(c, layerMask, triggers); },
        [this](const ColliderRec& c, const btVector3& p) { return signedDistance(c, p); });
    world_->world.rayTest(cb.from(), cb.to(), cb);
    std::vector<std::pair<uint64_t, RaycastHit>> hits;
    for (auto& [c, b] : cb.hits.all())
        hits.emplace_back(c->serial, toHit(*c, b.point, b.normal, b.fraction));
    sortHits(hits);
    for (auto& h : hits) out.push_back(h.second);
}

std::optional<RaycastHit> BulletPhysics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggers triggers) {
    auto hits = raycastAll(origin, direction, maxDistance, layerMask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<RaycastHit> BulletPhysics::raycast(const Collider& only, Vec3 origin, Vec3 direction,
                                                 float maxDistance) {
    if (!prepare(origin, direction, maxDistance)) return std::nullopt;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery();
    auto* rec = static_cast<ColliderRec*>(simState(const_cast<Collider&>(only)).backend);
    if (!rec || !rec->inPlace || !rec->shape.shape) return std::nullopt;
    const btCollisionObject* object = rec->child ? rec->body->body.get() : rec->object.get();
    btTransform pose = worldPoseOf(*rec);
    RayGather cb(
        origin, direction, maxDistance, [rec](const btCollisionObject*, int) { return rec; },
        [](const ColliderRec&) { return true; },
        [this](const ColliderRec& c, const btVector3& p) { return signedDistance(c, p); });
    btTransform fromT(btQuaternion::getIdentity(), cb.from());
    btTransform toT(btQuaternion::getIdentity(), cb.to());
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object),
                                    rec->shape.shape.get(), pose, cb);
    for (auto& [c, b] : cb.hits.all()) return toHit(*c, b.point, b.normal, b.fraction);
    return std::nullopt;
}

void BulletPhysics::sphereCastAll(std::vector<RaycastHit>& out, Vec3 origin, float radius,
                                  Vec3 direction, float maxDistance, uint32_t layerMask,
                                  QueryTriggers triggers) {
    out.clear();
    if (!prepare(origin, direction, maxDistance) || !std::isfinite(radius)) return;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery();
    btSphereShape sphere(std::max(radius, 1e-3f));
    btTransform fromT(btQuaternion::getIdentity(), toBt(origin));
    btTransform toT(btQuaternion::getIdentity(), toBt(origin + direction * maxDistance));
    Resolve resolve = [this](const btCollisionObject* o, int i) { return colliderOf(o, i); };
    Accept accept = [&](const ColliderRec& c) { return accepts(c, layerMask, triggers); };

    SweepGather sweep(resolve, accept);
    world_->world.convexSweepTest(&sphere, fromT, toT, sweep, 0);

    // The sweep misses what the sphere already overlaps; those come first, at distance 0.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(fromT);
    OverlapGather start(probe, resolve, accept);
    world_->world.contactTest(&probe, start);

    std::map<ColliderRec*, RaycastHit> merged;
    for (auto& [c, b] : sweep.hits.all())
        merged[c] = toHit(*c, b.point, b.normal, b.fraction * maxDistance);
    for (auto& [c, b] : start.hits.all()) merged[c] = toHit(*c, b.point, -direction, 0);
    std::vector<std::pair<uint64_t, RaycastHit>> hits;
    for (auto& [c, h] : merged) hits.emplace_back(c->serial, h);
    sortHits(hits);
    for (auto& h : hits) out.push_back(h.second);
}

void BulletPhysics::overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius,
                                  uint32_t layerMask, QueryTriggers triggers) {
    out.clear();
    if (!finite(center) || !std::isfinite(radius) || radius <= 0) return;
    ProfileScope profile(engine_.profiler(), FrameCost::Queries);
    syncForQuery();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapGather cb(
        probe, [this](const btCollisionObject* o, int i) { return colliderOf(o, i); },
        [&](const ColliderRec& c) { return accepts(c, layerMask, triggers); });
    world_->world.contactTest(&probe, cb);
    std::vector<ColliderRec*> found;
    for (auto& [c, b] : cb.hits.all()) found.push_back(c);
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    for (ColliderRec* c : found) out.push_back(c->collider);
}

}  // namespace hewn::bullet
