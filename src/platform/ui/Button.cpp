// Buttons: binding the data calls and clicking.
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace hewn {

void Button::awake() {
    UiSelectable::awake();
    onClick.bind(engine(), clickTargets_, clickCalls_, pathOf(gameObject()) + ": component Button",
                 "onClickCalls");
}

bool Button::click() {
    if (!isInteractable()) return false;
    Engine& e = engine();
    // Traced before the listeners run, so the click comes ahead of whatever they record, and the
    // path is read before they can move or remove the button.
    e.trace().event("click", {{"path", pathOf(gameObject())}});
    onClick.invoke(e);
    return true;
}

}  // namespace hewn
