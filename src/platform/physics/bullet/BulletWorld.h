// The Bullet world and its parts, with the pair filter that applies the layer table.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/BulletWorld.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <btBulletDynamicsCommon.h>  // the world, dispatcher, broadphase and solver

#include <array>
#include <cstdint>
#include <memory>

#include "platform/physics/Physics.h"  // layerBit

namespace hewn::bullet {

// Pairs form only between objects of different bodies (two static colliders never pair) whose
// layers meet in the table, tested both ways. Every object is added with an explicit group and
// mask as well, so that Bullet's own static/kinematic filter never applies. A pair that can push
// nothing (a trigger, or two solids neither of which is dynamic) forms only if a component on
// either side hears that kind of contact.
// The rule itself, for any tag with `body`, `layer`, `hearsTriggers` and `hearsCollisions`
// in the objects' user pointers: the game's world and the bench's replay of it both ask it.
template <class Tag>
bool pairNeedsTest(const std::array<uint32_t, 32>& table, btBroadphaseProxy* p0,
                   btBroadphaseProxy* p1) {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    auto* t0 = o0 ? static_cast<const Tag*>(o0->getUserPointer()) : nullptr;
    auto* t1 = o1 ? static_cast<const Tag*>(o1->getUserPointer()) : nullptr;
    if (!t0 || !t1 || t0->body == t1->body) return false;
    if ((table[static_cast<size_t>(t0->layer)] & layerBit(t1->layer)) == 0 ||
        (table[static_cast<size_t>(t1->layer)] & layerBit(t0->layer)) == 0)
        return false;
    if (!o0->hasContactResponse() || !o1->hasContactResponse())
        return t0->hearsTriggers || t1->hearsTriggers;
    if (!o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject()) return true;
    return t0->hearsCollisions || t1->hearsCollisions;
}

class LayerPairFilter : public btOverlapFilterCallback {
  public:
    explicit LayerPairFilter(const std::array<uint32_t, 32>& table) : table_(table) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    const std::array<uint32_t, 32>& table_;
};

// Counts the pairs that reach the narrowphase, for the benchmark.
class CountingDispatcher : public btCollisionDispatcher {
  public:
    explicit CountingDispatcher(btCollisionConfiguration* config);
    uint64_t tested = 0;

  private:
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
};

struct BulletWorld {
    explicit BulletWorld(const std::array<uint32_t, 32>& layerTable);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Drops the cached pairs of one object, so that the filter and its shape are asked afresh.
    void refreshPairs(btCollisionObject& o);

    btDefaultCollisionConfiguration config;
    CountingDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerPairFilter filter;
};

}  // namespace hewn::bullet
