// Bullet world set-up and the layer pair filter.
#include "platform/physics/bullet/BulletWorld.h"

#include "platform/physics/Physics.h"
#include "platform/physics/bullet/BulletRecords.h"

namespace hewn::bullet {

bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    auto* t0 = o0 ? static_cast<const ObjectTag*>(o0->getUserPointer()) : nullptr;
    auto* t1 = o1 ? static_cast<const ObjectTag*>(o1->getUserPointer()) : nullptr;
    // Colliders without a body carry a null body, so two of them compare equal here and are
    // refused like two parts of one body. An object that has no tag yet never pairs.
    if (!t0 || !t1 || t0->body == t1->body) return false;
    // Either layer can veto the pair, so an entry cleared in just one row is enough. Layers index
    // the table unchecked and must lie in 0 to 31.
    if ((table_[static_cast<size_t>(t0->layer)] & layerBit(t1->layer)) == 0 ||
        (table_[static_cast<size_t>(t1->layer)] & layerBit(t0->layer)) == 0)
        return false;
    // No contact response marks a trigger, so the pair is judged by trigger callbacks even if the
    // other side is solid.
    if (!o0->hasContactResponse() || !o1->hasContactResponse())
        return t0->hearsTriggers || t1->hearsTriggers;
    if (!o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject()) return true;
    return t0->hearsCollisions || t1->hearsCollisions;
}

CountingDispatcher::CountingDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
    setNearCallback(&CountingDispatcher::nearCallback);
}

void CountingDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // The cast holds because only this class's constructor installs the callback. The default
    // callback repeats this test, so counting changes no result; pairs with both sides asleep are
    // not counted.
    if (dispatcher.needsCollision(o0, o1)) ++static_cast<CountingDispatcher&>(dispatcher).tested;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The filter keeps a reference to the table, which must therefore outlive this world.
BulletWorld::BulletWorld(const std::array<uint32_t, 32>& layerTable) : filter(layerTable) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
}

BulletWorld::~BulletWorld() {
    // The game's records own the objects; take whatever is left out before the world goes.
    auto& objects = world.getCollisionObjectArray();
    while (objects.size() > 0) world.removeCollisionObject(objects[objects.size() - 1]);
}

void BulletWorld::refreshPairs(btCollisionObject& o) {
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
}

}  // namespace hewn::bullet
