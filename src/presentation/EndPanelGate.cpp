// Lose panel gate.
#include "presentation/EndPanelGate.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace hewn {

void EndPanelGate::onEnable() {
    if (!open_ && continueControl) continueControl->setActive(false);
}

void EndPanelGate::claimed() {
    if (claimed_) return;
    claimed_ = true;
    if (Button* b = claim.get()) b->interactable = false;
}

void EndPanelGate::update() {
    if (!claimed_ || open_) return;
    bool flying = coinsInFlight && coinsInFlight->childCount() > 0;
    // A frame for the coins to be placed, then wait until the last one has landed.
    settleFrames_ = flying ? 0 : settleFrames_ + 1;
    if (settleFrames_ < 2) return;
    open_ = true;
    if (continueControl) continueControl->setActive(true);
}

}  // namespace hewn
