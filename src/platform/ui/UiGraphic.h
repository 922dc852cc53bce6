// What UI draws and what pointers hit: the base of images and text labels.
#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace hewn {

class RectTransform;
class UiSelectable;

class UiGraphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // answers the hit test

    template <class T>
    static void reflectGraphic(FieldTable<T>& t) {
        t.template field<Color>("color", &T::color)
            .template field<bool>("raycastTarget", &T::raycastTarget);
    }

    RectTransform* rectTransform() const;
    // The colour to draw with: own colour, times the tint of the button or toggle that drives it,
    // with the alpha of every fading group above it.
    Color drawColor() const;
    // Active, enabled, a raycast target and not under a group that lets pointers through.
    bool receivesRaycasts() const;
    bool hitBy(Vec2 screen) const;

  private:
    friend class UiSelectable;
    Ref<UiSelectable> tintSource_;
};

}  // namespace hewn
