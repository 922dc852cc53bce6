// Setting up drawing: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/render/Renderer.h"

namespace hewn {

class Engine;

// The shared material library, and the UI's world-to-screen projection through the main
// camera (call after addUi). Needs no GL, so headless runs add them too.
void addRenderSystems(Engine& engine);

}  // namespace hewn
