// --fps: the frame rate and the frame's cost in the top left corner of the window.
#pragma once

#include "platform/core/Ref.h"

namespace hewn {
class Engine;
class Text;
}  // namespace hewn

namespace hewn::app {

class FpsOverlay {
  public:
    explicit FpsOverlay(Engine& engine);
    // One frame: the real time since the last one and what the work of this one took.
    void frame(double interval, double work);

  private:
    Ref<Text> label_;
    double sum_ = 0, workSum_ = 0;
    int frames_ = 0;
};

}  // namespace hewn::app
