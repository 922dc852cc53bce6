// Content the run cannot play with: found before the first scene (no build list, no font, a
// damaged animator) or reported by the match manager while it sets up. A window shows the
// message on a full-screen panel; a headless run has no screen, so it exits with it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/content/AssetRoots.h"
#include "platform/core/EngineSystem.h"

namespace hewn::app {

// The exit code of a run stopped by a content error, as for a scene that cannot be loaded.
constexpr int kContentErrorExit = 2;

// What keeps the shipped content from playing before any scene loads, or "": the build list,
// the fonts the start scene's labels draw with and the animator controllers. A scene named on
// the command line needs no build list.
std::string startContentFault(Engine& engine, const AssetRoots& assets, const std::string& scene,
                              bool sceneNamed);

class StartFaultExit : public EngineSystem {
  public:
    // `fault` is one found before the first scene; the match manager's come later.
    StartFaultExit(bool headless, std::string fault)
        : headless_(headless), fault_(std::move(fault)) {}
    void endFrame(Engine& engine) override;

  private:
    void showPanel(Engine& engine);
    bool headless_;
    std::string fault_;
    bool shown_ = false;
};

}  // namespace hewn::app
