// Ends a headless run whose match could not start: there is no screen to show the content error
// on, so the run exits with it instead of waiting on a match that never comes.
#pragma once

#include "platform/core/EngineSystem.h"

namespace hewn::app {

// The exit code of a run stopped by a content error, as for a scene that cannot be loaded.
constexpr int kContentErrorExit = 2;

class StartFaultExit : public EngineSystem {
  public:
    void endFrame(Engine& engine) override;
};

}  // namespace hewn::app
