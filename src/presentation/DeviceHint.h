// The tutorial hint in the words of the device in use: drag for a finger, the keys for a
// keyboard, the stick for a gamepad; it changes as soon as the player switches.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/Text.h"  // complete type for the field table

namespace hewn {

class DeviceHint : public Component {
  public:
    Ref<Text> label;
    std::string touch = "HOLD AND DRAG TO MOVE";
    std::string keys = "PRESS W A S D TO MOVE";
    std::string pad = "PUSH THE STICK TO MOVE";

    static void reflect(FieldTable<DeviceHint>& t) {
        t.field("label", &DeviceHint::label)
            .field("touch", &DeviceHint::touch)
            .field("keys", &DeviceHint::keys)
            .field("pad", &DeviceHint::pad);
    }
    void onEnable() override { show(); }
    void update() override { show(); }

  private:
    void show();
};

}  // namespace hewn
