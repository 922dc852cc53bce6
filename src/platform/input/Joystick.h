// The floating on-screen joystick: a press on its area shows the ring where the finger went
// down, dragging moves the knob, kept inside the ring, and sets the axes ("Horizontal",
// "Vertical") to the knob's offset in ring radii, each in -1..1. The dead zone is the game's.
// The area is this object's rectangle, which needs a graphic that answers hit tests (an
// invisible image will do); the ring and knob are images, the knob a child of the ring, so that
// nothing of the stick shows while no finger holds it. A finger that slid off a control onto the
// area is taken where it is.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/UiPointerTarget.h"

namespace hewn {

class RectTransform;

class Joystick : public Component, public UiPointerTarget {
  public:
    Ref<GameObject> background;  // the ring
    Ref<GameObject> handle;      // the knob
    float handleRange = 1;       // how far the knob travels, in ring radii
    float deadZone = 0;          // inputs shorter than this read 0
    bool hideWhenReleased = true;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    static void reflect(FieldTable<Joystick>& t) {
        t.field("background", &Joystick::background)
            .field("handle", &Joystick::handle)
            .field("handleRange", &Joystick::handleRange)
            .field("deadZone", &Joystick::deadZone)
            .field("hideWhenReleased", &Joystick::hideWhenReleased)
            .field("horizontalAxis", &Joystick::horizontalAxis)
            .field("verticalAxis", &Joystick::verticalAxis);
    }
    void start() override;
    void onDisable() override;

    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    Vec2 direction() const { return value_; }
    bool held() const { return held_; }
    // Lets go as a lifted finger would: axes 0, knob centred, ring hidden.
    void release();

    void pointerDown(Vec2 screen) override;
    void pointerDrag(Vec2 screen) override;
    void pointerUp(Vec2 screen) override;
    bool takesSlidingFinger() const override { return true; }

  private:
    void hide();
    void placeKnob(const RectTransform& ring, Vec2 inRing);
    void publish();
    Vec2 value_;
    bool held_ = false;
};

}  // namespace hewn
