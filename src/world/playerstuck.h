// Frees a character from spots marked with stuckcollider by switching the spot off for 0.1 s.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {

class Collider;

class playerstuck : public Component {
  public:
    void onTriggerStay(Collider& other) override;
    void onDisable() override;
    Routine disablemesh(Ref<Collider> col);

  private:
    Ref<Collider> colliderref;

    void restore(const Ref<Collider>& col);
    std::vector<Ref<Collider>> switchedOff_;  // zones waiting to come back on
};

}  // namespace hewn
