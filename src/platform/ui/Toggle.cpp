// Toggles: state, its tick graphic and the value-changed calls.
#include "platform/ui/Toggle.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace hewn {

// Keeps the on state, the tick graphic and the bound calls in step. A click goes through setIsOn,
// which stops when nothing changes and otherwise updates state and graphic before invoking the
// event, so listeners see the new state. Waking shows the graphic without invoking anything.
void Toggle::awake() {
    UiSelectable::awake();
    onValueChanged.bind(engine(), changedTargets_, changedCalls_,
                        pathOf(gameObject()) + ": component Toggle", "onValueChangedCalls");
    showGraphic();
}

void Toggle::showGraphic() {
    if (GameObject* g = graphic.get()) g->setActive(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    setIsOnWithoutNotify(on);
    onValueChanged.invoke(engine(), OperationArg{on});
}

bool Toggle::click() {
    if (!isInteractable()) return false;
    // Traced before the flip, hence the negated value.
    engine().trace().event("click", {{"path", pathOf(gameObject())}, {"on", !isOn_}});
    setIsOn(!isOn_);
    return true;
}

}  // namespace hewn
