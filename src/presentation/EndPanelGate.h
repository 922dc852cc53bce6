// The lose panel's gate: the reward is claimed once, and Continue is offered only after every
// claimed coin has landed on the counter, so no announced coin is lost by leaving early.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/Button.h"  // complete type for the field table

namespace hewn {

class EndPanelGate : public Component {
  public:
    Ref<Button> claim;
    Ref<GameObject> continueControl;
    Ref<Transform> coinsInFlight;  // the parent the reward coins fly under

    static void reflect(FieldTable<EndPanelGate>& t) {
        t.field("claim", &EndPanelGate::claim)
            .field("continueControl", &EndPanelGate::continueControl)
            .field("coinsInFlight", &EndPanelGate::coinsInFlight)
            .operation("claimed", &EndPanelGate::claimed);
    }

    void onEnable() override;
    void update() override;
    // Bound to the claim control after the payout call.
    void claimed();
    bool open() const { return open_; }

  private:
    bool claimed_ = false;
    bool open_ = false;
    int settleFrames_ = 0;
};

}  // namespace hewn
