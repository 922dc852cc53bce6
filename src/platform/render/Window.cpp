// What the desktop and web windows share.
#include "platform/render/Window.h"

#include "platform/core/Engine.h"

namespace hewn {

void logWindowUnavailable(Engine& engine, const std::string& why) {
    engine.log().error("window unavailable: " + why);
}

}  // namespace hewn
