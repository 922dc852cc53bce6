// Home marker: while the player carries logs and its house is off screen, a pin at the screen's
// edge points the way to it.
#pragma once

#include "characters/Movementparent.h"  // complete type for the field table
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace hewn {

class HouseMarker : public Component {
  public:
    Ref<Movementparent> player;
    Ref<RectTransform> pin;    // shown at the edge; drawn with its arrow under it
    Ref<RectTransform> arrow;  // a child of the pin, turned toward the house
    float arrowDistance = 60;  // from the pin's centre, in the pin's own units

    static void reflect(FieldTable<HouseMarker>& t) {
        t.field("player", &HouseMarker::player)
            .field("pin", &HouseMarker::pin)
            .field("arrow", &HouseMarker::arrow)
            .field("arrowDistance", &HouseMarker::arrowDistance);
    }

    void lateUpdate() override;

    // Whether a world point shows on the screen (in front of the camera, inside the pin's area).
    bool onScreen(Vec3 world) const;
    // Where the pin may stand, in screen pixels: its canvas's area, else the camera's screen.
    UiRect area() const;

  private:
    // Screen point of the house, or the direction to it when it is behind the camera.
    bool place(Vec3 house);
};

}  // namespace hewn
