// The hint's words for the device in use.
#include "presentation/DeviceHint.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace hewn {

void DeviceHint::show() {
    const Input* in = engine().system<Input>();
    const InputDevice device = in ? in->lastDevice() : InputDevice::Touch;
    const std::string& words = device == InputDevice::Keys  ? keys
                               : device == InputDevice::Pad ? pad
                                                            : touch;
    if (Text* t = label.get(); t && t->text != words) t->text = words;
}

}  // namespace hewn
