// What the end of a match clears off the screen: the joystick lets go of a held finger (and takes
// no new one), and the tutorial hint and hand leave, so that nothing stands over the end panels.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/input/Joystick.h"

namespace hewn {

class MatchEndClear : public Component {
  public:
    Ref<Joystick> stick;
    std::vector<Ref<GameObject>> hide;  // switched off at the end

    static void reflect(FieldTable<MatchEndClear>& t) {
        t.field("stick", &MatchEndClear::stick).field("hide", &MatchEndClear::hide);
    }

    void update() override;

  private:
    bool done_ = false;
};

}  // namespace hewn
