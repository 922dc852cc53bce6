// Storeyed house: registration, tile counting, storey rise, next tile and weight.
#include "world/House.h"

#include "platform/GameObject.h"
#include "world/Floor.h"

namespace hewn {

void House::reflect(FieldTable<House>& t) {
    t.field("index", &House::index)
        .field("increasetile", &House::increasetile)
        .field("totalnoofbrick", &House::totalnoofbrick)
        .field("totaltilefilled", &House::totaltilefilled)
        .field("_value", &House::_value)
        .field("logcollectspeed", &House::logcollectspeed);
}

void House::start() {}
void House::checkchunks(GameObject*) {}
Floor* House::Check() { return nullptr; }
Ref<Transform> House::returnnext(GameObject*) { return {}; }
float House::CalculateWeight(GameObject*) { return _value; }

}  // namespace hewn
