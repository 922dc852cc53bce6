// The scene's UI event system as game code sees it: the pointer event at the primary pointer
// and the hit test over every canvas.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Canvas.h"

namespace hewn {

struct UiPointerEvent {
    Vec2 position;  // screen pixels
};

class UiEventSystem : public Component {
  public:
    UiPointerEvent pointerEvent() const;
    // Every canvas's hits, front canvas and topmost element first.
    std::vector<UiHit> raycastAll(const UiPointerEvent& e) const;
    bool isPointerOverUi() const;
};

}  // namespace hewn
