// The hit test of one canvas: every UI element under a screen point, topmost first. Inactive
// elements, disabled graphics and those under a group that lets pointers through never answer.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Canvas.h"

namespace hewn {

class UiRaycaster : public Component {
  public:
    // Hits on the canvas of this object (or of its nearest ancestor with one).
    std::vector<UiHit> raycast(Vec2 screen) const;
    void raycast(Vec2 screen, std::vector<UiHit>& out) const;
};

}  // namespace hewn
