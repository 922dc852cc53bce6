// A fading group: its alpha multiplies everything under it, and it can switch the controls
// under it off (interactable) or let pointers through them (blocksRaycasts).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hewn {

struct UiGroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void reflect(FieldTable<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }

    // What the enabled groups on this object and its ancestors allow, up to the first that
    // ignores its parents.
    static UiGroupState stateOf(const GameObject& o);
};

}  // namespace hewn
