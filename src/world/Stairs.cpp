// Builds the flight of stairs: copies of one stair, each a rise and a run further.
#include "world/Stairs.h"

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace hewn {

void Stairs::reflect(FieldTable<Stairs>& t) {
    t.field("initpoint", &Stairs::initpoint)
        .field("yoffset", &Stairs::yoffset)
        .field("zoofset", &Stairs::zoofset)
        .field("stair", &Stairs::stair)
        .field("noofstair", &Stairs::noofstair);
}

void Stairs::start() {
    if (!stair) return;
    Transform& original = *stair;
    const Vec3 base = original.position();
    const Quat rotation = original.rotation();
    for (int32_t i = 0; i < noofstair; ++i) {
        const float k = static_cast<float>(i);
        Pose pose{base + Vec3{0, yoffset * k, zoofset * k}, rotation};
        SceneLoader::clone(engine(), original.gameObject(), &pose, original.parent());
    }
}

}  // namespace hewn
