// The hint's words for the device in use.
#include "presentation/DeviceHint.h"

#include "platform/core/Engine.h"

namespace hewn {

void DeviceHint::show() {
    const Input* in = engine().system<Input>();
    const InputDevice device = in ? in->lastDevice() : InputDevice::Touch;
    Text* t = label.get();
    if (!t || shown_ == device) return;
    // The label starts with the finger's words, in the player's language.
    const bool first = !shown_;
    shown_ = device;
    if (first && device == InputDevice::Touch) return;
    switch (device) {
        case InputDevice::Touch:
            t->say("tutorial.hint", "HOLD AND DRAG TO MOVE");
            break;
        case InputDevice::Keys:
            t->say("tutorial.keys", "PRESS W A S D TO MOVE");
            break;
        case InputDevice::Pad:
            t->say("tutorial.pad", "PUSH THE STICK TO MOVE");
            break;
    }
}

}  // namespace hewn
