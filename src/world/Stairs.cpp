// Builds the flight of stairs.
#include "world/Stairs.h"

namespace hewn {

void Stairs::reflect(FieldTable<Stairs>& t) {
    t.field("initpoint", &Stairs::initpoint)
        .field("yoffset", &Stairs::yoffset)
        .field("zoofset", &Stairs::zoofset)
        .field("stair", &Stairs::stair)
        .field("noofstair", &Stairs::noofstair);
}

void Stairs::start() {}

}  // namespace hewn
