// The tutorial hint in the words of the device in use: drag for a finger, the keys for a
// keyboard, the stick for a gamepad (each a key of the string tables); it changes as soon as the
// player switches.
#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"  // complete type for the field table

namespace hewn {

class DeviceHint : public Component {
  public:
    Ref<Text> label;

    static void reflect(FieldTable<DeviceHint>& t) { t.field("label", &DeviceHint::label); }
    void onEnable() override { show(); }
    void update() override { show(); }

  private:
    void show();
    std::optional<InputDevice> shown_;
};

}  // namespace hewn
