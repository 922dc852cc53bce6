// Graphics: the colour they draw with and whether a point hits them.
#include "platform/ui/UiGraphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSelectable.h"

namespace hewn {

RectTransform* UiGraphic::rectTransform() const {
    return gameObject().getComponent<RectTransform>();
}

Color UiGraphic::drawColor() const {
    Color c = color;
    if (UiSelectable* s = tintSource_.get()) {
        Color t = s->tint();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    c.a *= CanvasGroup::stateOf(gameObject()).alpha;
    return c;
}

bool UiGraphic::receivesRaycasts() const {
    return raycastTarget && isActiveAndEnabled() &&
           CanvasGroup::stateOf(gameObject()).blocksRaycasts;
}

bool UiGraphic::hitBy(Vec2 screen) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    RectTransform* r = rectTransform();
    // The rectangle first: most graphics are not under the point.
    return r && r->containsScreenPoint(screen) && CanvasGroup::stateOf(gameObject()).blocksRaycasts;
}

}  // namespace hewn
