// What a UI element implements to take the primary pointer: the topmost element under a press
// gets the drag and the release; a release over the same element is a click.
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
};

}  // namespace hewn
