// Bullet world set-up and the layer pair filter.
#include "platform/physics/bullet/BulletWorld.h"

#include "platform/physics/Physics.h"
#include "platform/physics/bullet/BulletRecords.h"

namespace hewn::bullet {

// Connects a Bullet world to the game's layer table and counts the pairs it tests. The world's
// constructor installs the filter on the pair cache; overlapping pairs that pass it come to the
// near callback, which counts them and then hands them to Bullet's default one. The filter holds
// the table by reference, so the table must outlive the world.
bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return pairNeedsTest<ObjectTag>(table_, p0, p1);
}

CountingDispatcher::CountingDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
    setNearCallback(&CountingDispatcher::nearCallback);
}

void CountingDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Pairs that needsCollision refuses are left out of the count. The cast holds because only
    // CountingDispatcher's constructor installs this callback, on itself.
    if (dispatcher.needsCollision(o0, o1)) ++static_cast<CountingDispatcher&>(dispatcher).tested;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

BulletWorld::BulletWorld(const std::array<uint32_t, 32>& layerTable) : filter(layerTable) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
}

BulletWorld::~BulletWorld() {
    // The game's records own the objects; take whatever is left out before the world goes.
    auto& objects = world.getCollisionObjectArray();
    while (objects.size() > 0) world.removeCollisionObject(objects[objects.size() - 1]);
}

void BulletWorld::refreshPairs(btCollisionObject& o) {
    // An object outside the world has no proxy, and so no pairs to refresh.
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
}

}  // namespace hewn::bullet
