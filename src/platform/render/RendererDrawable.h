// The base of every component that draws in the 3D world (mesh renderers, figures, particle
// effects, trails): each frame the renderer asks it for its draw items.
#pragma once

#include "platform/core/Component.h"

namespace hewn {

class RendererFrame;

class RendererDrawable : public Component {
  public:
    // Called once per drawn frame while the component is enabled on an active object.
    virtual void submit(RendererFrame& frame) = 0;
};

}  // namespace hewn
