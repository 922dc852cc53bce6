// Finger: presses, drags and releases through the input system, as a touch screen would.
#include "bot/Finger.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"

namespace hewn::app {

void Finger::hold(Engine& engine, Vec2 dir) {
    Input* input = engine.system<Input>();
    if (!input) return;
    // Middle of the screen: above the upgrade cards, below the top band. Screen up is world +Z
    // and screen right world +X, so a drag toward the target steers toward it.
    const Vec2 anchor{engine.screenWidth() * 0.5f, engine.screenHeight() * 0.55f};
    if (!pressed_) {
        // The press frame places the ring under the finger; the drag starts next frame.
        input->injectPointerDown(anchor);
        pressed_ = true;
        return;
    }
    // A press that something above the play area took (an ad that came up with the new scene)
    // steers nothing: lift the finger and press again, as a player would.
    const Joystick* stick = engine.scene().findObjectOfType<Joystick>();
    if (stick && !stick->held()) {
        input->injectPointerUp(input->pointerPosition());
        pressed_ = false;
        return;
    }
    float len = dir.length();
    Vec2 d = len > 1e-4f ? dir * (1.0f / len) : Vec2{};
    const float reach = engine.screenHeight() * 0.12f;  // past the ring's edge: full speed
    input->injectPointerMove(anchor + d * reach);
}

void Finger::release(Engine& engine) {
    Input* input = engine.system<Input>();
    if (!input || !pressed_) return;
    input->injectPointerUp(input->pointerPosition());
    pressed_ = false;
}

}  // namespace hewn::app
