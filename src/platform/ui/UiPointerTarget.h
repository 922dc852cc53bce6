// What a UI element implements to take the primary pointer: the topmost element under a press
// gets the drag and the release; a release over the same element is a click. A finger that leaves
// its control for an element that takes sliding fingers is handed over, without a click.
#pragma once

#include "platform/core/Math.h"

namespace hewn {

class UiPointerTarget {
  public:
    virtual ~UiPointerTarget() = default;
    virtual void pointerDown(Vec2 /*screen*/) {}
    virtual void pointerDrag(Vec2 /*screen*/) {}
    virtual void pointerUp(Vec2 /*screen*/) {}
    virtual void pointerClick() {}
    // Whether a finger that slid off the control it pressed passes to this element when it
    // comes over it (the play area takes it; another control never does).
    virtual bool takesSlidingFinger() const { return false; }
};

}  // namespace hewn
