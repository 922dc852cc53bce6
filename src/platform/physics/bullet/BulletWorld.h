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

namespace hewn::bullet {

// Pairs form only between objects of different bodies (two static colliders never pair) whose
// layers meet in the table, tested both ways. Every object is added with an explicit group and
// mask as well, so that Bullet's own static/kinematic filter never applies. A pair that can push
// nothing (a trigger, or two solids neither of which is dynamic) forms only if a component on
// either side hears that kind of contact.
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
