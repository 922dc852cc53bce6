// Finger: presses, drags and releases through the input system, as a touch screen would; or the
// keys and a pad, as a player at a computer would.
#include "bot/Finger.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"

namespace hewn::app {

namespace {
// The start tap again after this many frames, if the first one went to something else (an ad).
constexpr int kRetapFrames = 30;
constexpr std::array<hewn::Key, 4> kMoveKeys{hewn::Key::W, hewn::Key::A, hewn::Key::S,
                                             hewn::Key::D};
}  // namespace

void Finger::hold(Engine& engine, Vec2 dir) {
    if (device_ != BotDevice::Touch) {
        holdKeysOrPad(engine, dir);
        return;
    }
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

void Finger::holdKeysOrPad(Engine& engine, Vec2 dir) {
    Input* input = engine.system<Input>();
    if (!input) return;
    const bool pad = device_ == BotDevice::Pad;
    if (pad && !input->padConnected()) input->injectPadConnected(true);
    float len = dir.length();
    if (len < 1e-4f) {
        // Holding still: nothing held; the first time (and again a while later) it is the tap
        // that starts a match, Enter or A.
        holdKeys(engine, {});
        if (pad) {
            input->injectPadAxis(PadAxis::LeftX, 0);
            input->injectPadAxis(PadAxis::LeftY, 0);
        }
        if (!pressed_ || ++sinceTap_ >= kRetapFrames) {
            if (pad) {
                input->injectPadButton(PadButton::A, true);
                input->injectPadButton(PadButton::A, false);
            } else {
                input->injectKey(Key::Return, true);
                input->injectKey(Key::Return, false);
            }
            sinceTap_ = 0;
        }
        pressed_ = true;
        return;
    }
    pressed_ = true;
    Vec2 d = dir * (1.0f / len);
    if (pad) {
        // The pad's y grows downwards.
        input->injectPadAxis(PadAxis::LeftX, d.x);
        input->injectPadAxis(PadAxis::LeftY, -d.y);
    } else {
        holdKeys(engine, d);
    }
}

void Finger::holdKeys(Engine& engine, Vec2 d) {
    Input* input = engine.system<Input>();
    // The nearest of eight directions: a key for each axis past 22.5 degrees off it.
    const float lean = std::sin(kPi / 8);
    const std::array<bool, 4> want{d.y > lean, d.x < -lean, d.y<-lean, d.x> lean};
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != keys_[i]) {
            input->injectKey(kMoveKeys[i], want[i]);
            keys_[i] = want[i];
        }
}

void Finger::release(Engine& engine) {
    Input* input = engine.system<Input>();
    if (!input || !pressed_) return;
    pressed_ = false;
    if (device_ == BotDevice::Keys) {
        holdKeys(engine, {});
        return;
    }
    if (device_ == BotDevice::Pad) {
        input->injectPadAxis(PadAxis::LeftX, 0);
        input->injectPadAxis(PadAxis::LeftY, 0);
        return;
    }
    input->injectPointerUp(input->pointerPosition());
}

}  // namespace hewn::app
