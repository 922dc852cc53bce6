// Filling one tile of a storeyed house.
#include "world/Floor.h"

#include "platform/GameObject.h"
#include "world/House.h"

namespace hewn {

void Floor::reflect(FieldTable<Floor>& t) {
    t.field("transparentpanel", &Floor::transparentpanel)
        .field("floor", &Floor::floor)
        .field("isused", &Floor::isused)
        .field("character", &Floor::character)
        .field("colliders", &Floor::colliders);
}

void Floor::start() {}
void Floor::Changefloor(GameObject*, std::shared_ptr<Material>) {}
void Floor::Spawncollider() {
    if (colliders) colliders->setActive(true);
}

}  // namespace hewn
