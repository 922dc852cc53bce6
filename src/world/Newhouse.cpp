// Handing out and revealing the blocks of tiles of the match house.
#include "world/Newhouse.h"

#include "platform/GameObject.h"

namespace hewn {

void Newhouse::reflect(FieldTable<Newhouse>& t) {
    t.field("floor", &Newhouse::floor)
        .field("index", &Newhouse::index)
        .field("multiplie", &Newhouse::multiplie)
        .field("Aipos", &Newhouse::Aipos)
        .field("mat1", &Newhouse::mat1);
}

Ref<Transform> Newhouse::getpart(const std::function<void(int32_t)>&) { return {}; }
void Newhouse::Changefloor(int32_t, GameObject*, Color) {}

}  // namespace hewn
