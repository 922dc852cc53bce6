// What buttons and toggles share: the interactable switch and the tint of their graphic.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiPointerTarget.h"

namespace hewn {

class UiSelectable : public Component, public UiPointerTarget {
  public:
    bool interactable = true;
    Ref<UiGraphic> targetGraphic;  // tinted by state; the graphic on this object when unset
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  // greyed out
    bool cancel = false;  // the way back: Escape or the pad's B press it while it is reachable

    template <class T>
    static void reflectSelectable(FieldTable<T>& t) {
        t.template field<bool>("interactable", &T::interactable)
            .template field<Ref<UiGraphic>>("targetGraphic", &T::targetGraphic)
            .template field<Color>("normalColor", &T::normalColor)
            .template field<Color>("pressedColor", &T::pressedColor)
            .template field<Color>("disabledColor", &T::disabledColor)
            .template field<bool>("cancel", &T::cancel);
    }

    void awake() override;

    // The switch, the fading groups above it, and being active and enabled.
    bool isInteractable() const;
    Color tint() const;
    bool isPressed() const { return pressed_; }

    void pointerDown(Vec2) override { pressed_ = true; }
    void pointerUp(Vec2) override { pressed_ = false; }

    // "Canvas/Cards/Income": for messages and traces.
    static std::string pathOf(const GameObject& o);

  private:
    bool pressed_ = false;
};

}  // namespace hewn
