// Buttons: binding the data calls and clicking.
#include "platform/Button.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace hewn {

// Awake binds onClick to the button's configured targets and calls; click invokes it only while
// the button is interactable and reports whether it did.
void Button::awake() {
    UiSelectable::awake();
    onClick.bind(engine(), clickTargets_, clickCalls_, pathOf(gameObject()) + ": component Button",
                 "onClickCalls");
}

bool Button::click() {
    if (!isInteractable()) return false;
    Engine& e = engine();
    // Traced first, so the click precedes whatever its handlers record.
    e.trace().event("click", {{"path", pathOf(gameObject())}});
    onClick.invoke(e);
    return true;
}

}  // namespace hewn
