// One storey of a storeyed house: the storey object, its raised height and its tiles.
#pragma once

#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace hewn {

class GameObject;

struct buildingparts {
    float initvalue = 0;                   // local Y the storey object rises to
    Ref<GameObject> parts;                 // the storey object, shown when raised
    std::vector<Ref<GameObject>> _chunks;  // tiles in fill order, each with a Floor

    static void reflect(FieldTable<buildingparts>& t) {
        t.field("initvalue", &buildingparts::initvalue)
            .field("parts", &buildingparts::parts)
            .field("_chunks", &buildingparts::_chunks);
    }
};

}  // namespace hewn
