// The floating joystick: ring placement, knob clamping and the axes it publishes.
#include "platform/input/Joystick.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace hewn {

void Joystick::start() {
    if (hideWhenReleased && !held_) hide();
}

void Joystick::onDisable() {
    if (held_) release();
}

void Joystick::hide() {
    // Nothing to hide on a scene being torn down.
    if (GameObject* bg = background.get(); bg && !bg->destroyed()) bg->setActive(false);
    // A knob beside the ring rather than in it goes with it.
    if (GameObject* knob = handle.get(); knob && !knob->destroyed() && knob->activeInHierarchy())
        knob->setActive(false);
}

void Joystick::pointerDown(Vec2 screen) {
    held_ = true;
    if (GameObject* bg = background.get()) {
        // Shown first: a rectangle places itself from its data the first time it is active.
        bg->setActive(true);
        if (GameObject* knob = handle.get(); knob && !knob->activeSelf()) knob->setActive(true);
        Vec2 local;
        if (Transform* parent = bg->transform().parent();
            parent && RectTransform::screenPointToLocal(*parent, screen, local)) {
            Vec3 p = bg->transform().localPosition();
            bg->transform().setLocalPosition({local.x, local.y, p.z});
        }
    }
    pointerDrag(screen);
}

void Joystick::pointerDrag(Vec2 screen) {
    if (!held_) return;
    GameObject* bg = background.get();
    RectTransform* ring = bg ? bg->getComponent<RectTransform>() : nullptr;
    Vec2 local;
    if (!ring || !ring->screenPointToLocal(screen, local)) return;
    UiRect r = ring->rect();
    Vec2 centre = r.center();
    Vec2 radius{r.width / 2, r.height / 2};
    Vec2 v{radius.x > 0 ? (local.x - centre.x) / radius.x : 0,
           radius.y > 0 ? (local.y - centre.y) / radius.y : 0};
    float m = v.length();
    if (m <= deadZone)
        v = {};
    else if (m > 1)
        v = v * (1 / m);
    value_ = v;
    placeKnob(*ring,
              {centre.x + v.x * radius.x * handleRange, centre.y + v.y * radius.y * handleRange});
    publish();
}

void Joystick::pointerUp(Vec2) {
    release();
}

void Joystick::release() {
    held_ = false;
    value_ = {};
    GameObject* bg = background.get();
    if (RectTransform* ring = bg ? bg->getComponent<RectTransform>() : nullptr)
        placeKnob(*ring, ring->rect().center());
    if (hideWhenReleased) hide();
    publish();
}

void Joystick::placeKnob(const RectTransform& ring, Vec2 inRing) {
    GameObject* knob = handle.get();
    if (!knob) return;
    // Placed on screen from the ring, so that the knob stays in it whether the layout makes it
    // the ring's child or not.
    Vec3 at = ring.transform().transformPoint({inRing.x, inRing.y, 0});
    knob->transform().setPosition({at.x, at.y, knob->transform().position().z});
}

void Joystick::publish() {
    if (Input* in = engine().system<Input>()) {
        in->setLiveAxis(horizontalAxis, value_.x);
        in->setLiveAxis(verticalAxis, value_.y);
    }
}

}  // namespace hewn
