// Fading groups: what the groups above an object allow for it.
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace hewn {

UiGroupState CanvasGroup::stateOf(const GameObject& o) {
    UiGroupState s;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject().components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            // A disabled group is skipped entirely, its ignoreParentGroups included.
            if (!g || !g->enabled() || g->destroyed()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked only after all components of the object, so every group on it still counts.
        // Nested alphas multiply: 0.5 inside 0.5 gives 0.25.
        if (stop) break;
    }
    return s;
}

}  // namespace hewn
