// Builds a straight flight of stairs from one stair object when the scene starts.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace hewn {

class Transform;

class Stairs : public Component {
  public:
    Ref<Transform> initpoint;
    float yoffset = 0;  // rise per stair
    float zoofset = 0;  // run per stair
    Ref<Transform> stair;
    int32_t noofstair = 0;

    static void reflect(FieldTable<Stairs>& t);

    void start() override;
};

}  // namespace hewn
