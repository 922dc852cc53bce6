// A UI switch: a click flips it; a change of state calls "onValueChangedCalls" on
// "onValueChangedTargets" with the new state, and code listeners. `graphic` (the tick) is shown
// while it is on.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/UiEvent.h"
#include "platform/ui/UiSelectable.h"

namespace hewn {

class Toggle : public UiSelectable {
  public:
    UiEvent onValueChanged;
    Ref<GameObject> graphic;

    static void reflect(FieldTable<Toggle>& t) {
        reflectSelectable(t);
        t.field("isOn", &Toggle::isOn_)
            .field("graphic", &Toggle::graphic)
            .field("onValueChangedTargets", &Toggle::changedTargets_)
            .field("onValueChangedCalls", &Toggle::changedCalls_);
    }
    void awake() override;

    bool isOn() const { return isOn_; }
    // Calls the bindings when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    // Flips it as a tap would: only while interactable. True when it flipped.
    bool click();
    void pointerClick() override { click(); }

  private:
    void showGraphic();
    bool isOn_ = false;
    std::vector<Ref<GameObject>> changedTargets_;
    std::vector<std::string> changedCalls_;
};

}  // namespace hewn
