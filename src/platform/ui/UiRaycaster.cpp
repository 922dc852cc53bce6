// The hit test of one canvas.
#include "platform/ui/UiRaycaster.h"

#include "platform/core/GameObject.h"

namespace hewn {

std::vector<UiHit> UiRaycaster::raycast(Vec2 screen) const {
    std::vector<UiHit> out;
    raycast(screen, out);
    return out;
}

void UiRaycaster::raycast(Vec2 screen, std::vector<UiHit>& out) const {
    if (const Canvas* c = gameObject().getComponentInParent<Canvas>()) c->raycast(screen, out);
}

}  // namespace hewn
