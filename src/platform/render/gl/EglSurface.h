// An offscreen OpenGL 3.3 core context through EGL on Mesa's surfaceless platform.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/EglSurface.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <memory>
#include <string>

#include "platform/render/gl/GlSurface.h"

namespace hewn {

// A current context whose output is an offscreen buffer of w x h, or null with `error` set.
std::unique_ptr<GlSurface> makeEglSurface(int w, int h, std::string& error);

}  // namespace hewn
