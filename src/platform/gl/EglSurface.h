// An offscreen OpenGL 3.3 core context through EGL on Mesa's surfaceless platform.
#pragma once

#include <memory>
#include <string>

#include "platform/gl/GlSurface.h"

namespace hewn {

// A current context whose output is an offscreen buffer of w x h, or null with `error` set.
std::unique_ptr<GlSurface> makeEglSurface(int w, int h, std::string& error);

}  // namespace hewn
