// A UI button: a tap that ends over it clicks it, while it is interactable. Data names what a
// click calls ("onClickTargets" with "onClickCalls", see UiCall); code can add listeners.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/UiEvent.h"
#include "platform/ui/UiSelectable.h"

namespace hewn {

class Button : public UiSelectable {
  public:
    UiEvent onClick;

    static void reflect(FieldTable<Button>& t) {
        reflectSelectable(t);
        t.field("onClickTargets", &Button::clickTargets_)
            .field("onClickCalls", &Button::clickCalls_);
    }
    void awake() override;

    // Clicks as a tap would: only while interactable. True when it clicked.
    bool click();
    void pointerClick() override { click(); }

  private:
    std::vector<Ref<GameObject>> clickTargets_;
    std::vector<std::string> clickCalls_;
};

}  // namespace hewn
