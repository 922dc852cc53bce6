// Where a GL renderer draws: a context that can be made current and the framebuffer that shows
// the picture (0 for a window's back buffer, an offscreen buffer otherwise).
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlSurface.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include "platform/render/Window.h"

namespace hewn {

class GlSurface {
  public:
    virtual ~GlSurface() = default;
    virtual bool makeCurrent() = 0;
    // Size of the picture in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // True when the output is the default framebuffer (a window), which the renderer must not
    // replace; false when the renderer keeps its own output buffer.
    virtual bool defaultFramebuffer() const = 0;
};

// A window's present: the renderer's finished frame (the framebuffer it left bound) copied into
// the middle of the window's back buffer, of windowW x windowH pixels, with bars round it.
void blitView(int windowW, int windowH, const ViewRect& view);

}  // namespace hewn
