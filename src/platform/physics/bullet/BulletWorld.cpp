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
    if (!t0 || !t1 || t0->body == t1->body) return false;
    return (table_[static_cast<size_t>(t0->layer)] & layerBit(t1->layer)) != 0 &&
           (table_[static_cast<size_t>(t1->layer)] & layerBit(t0->layer)) != 0;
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
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
}

}  // namespace hewn::bullet
