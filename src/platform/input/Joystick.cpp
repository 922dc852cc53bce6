// The floating joystick: ring placement, knob clamping and the axes it publishes.
#include "platform/input/Joystick.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace hewn {

// Press, drag and release events become one stored vector, which goes to the Input system as two
// axes. A press marks the stick as held, moves the ring to the finger and then runs the drag code,
// where all the measuring is done. Drags are ignored unless a press has set the held flag. Release
// and disabling clear both the flag and the vector and then publish, so the axes go back to zero
// instead of staying deflected.
void Joystick::start() {
    if (hideWhenReleased && !held_)
        if (GameObject* bg = background.get()) bg->setActive(false);
}

void Joystick::onDisable() {
    if (!held_) return;
    held_ = false;
    value_ = {};
    publish();
}

void Joystick::pointerDown(Vec2 screen) {
    held_ = true;
    if (GameObject* bg = background.get()) {
        // Shown first: a rectangle places itself from its data the first time it is active.
        bg->setActive(true);
        Vec2 local;
        if (Transform* parent = bg->transform().parent();
            parent && RectTransform::screenPointToLocal(*parent, screen, local)) {
            // The point was converted into the parent's space because a local position is relative
            // to the parent. The old z is kept.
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
    // Offset in ring radii: in a ring 200 wide centred on 0, a finger at x = 150 gives 1.5. A ring
    // without size gives 0 instead of a division by zero.
    Vec2 v{radius.x > 0 ? (local.x - centre.x) / radius.x : 0,
           radius.y > 0 ? (local.y - centre.y) / radius.y : 0};
    float m = v.length();
    // Scaling the whole vector keeps its direction: (1.5, 2) has length 2.5 and becomes (0.6,
    // 0.8). Lengths past the dead zone are not rescaled, so with a dead zone of 0.2 a length of
    // 0.25 still reads 0.25.
    if (m <= deadZone)
        v = {};
    else if (m > 1)
        v = v * (1 / m);
    value_ = v;
    if (GameObject* knob = handle.get()) {
        Vec3 p = knob->transform().localPosition();
        knob->transform().setLocalPosition({centre.x + v.x * radius.x * handleRange,
                                            centre.y + v.y * radius.y * handleRange, p.z});
    }
    publish();
}

void Joystick::pointerUp(Vec2) {
    held_ = false;
    value_ = {};
    GameObject* bg = background.get();
    RectTransform* ring = bg ? bg->getComponent<RectTransform>() : nullptr;
    if (GameObject* knob = handle.get()) {
        Vec2 c = ring ? ring->rect().center() : Vec2{};
        Vec3 p = knob->transform().localPosition();
        knob->transform().setLocalPosition({c.x, c.y, p.z});
    }
    if (bg && hideWhenReleased) bg->setActive(false);
    publish();
}

void Joystick::publish() {
    if (Input* in = engine().system<Input>()) {
        in->setLiveAxis(horizontalAxis, value_.x);
        in->setLiveAxis(verticalAxis, value_.y);
    }
}

}  // namespace hewn
