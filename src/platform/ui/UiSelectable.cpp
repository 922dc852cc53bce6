// Buttons and toggles: interactability through fading groups, and the tint of their graphic.
#include "platform/ui/UiSelectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace hewn {

// Links a control to the graphic it tints and decides whether it can be used and in which colour.
// Waking falls back to a graphic on the same object, then gives the graphic a reference back,
// through which drawColor asks for the current tint.
void UiSelectable::awake() {
    if (!targetGraphic) {
        if (UiGraphic* g = gameObject().getComponent<UiGraphic>())
            targetGraphic = g->ref<UiGraphic>();
    }
    if (UiGraphic* g = targetGraphic.get()) g->tintSource_ = ref<UiSelectable>();
}

bool UiSelectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::stateOf(gameObject()).interactable;
}

Color UiSelectable::tint() const {
    // Disabled wins over pressed, so a control switched off while held shows disabledColor.
    if (!isInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

std::string UiSelectable::pathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

}  // namespace hewn
