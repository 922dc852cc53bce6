// Setting up the UI system: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/ui/Strings.h"
#include "platform/ui/UiSystem.h"

namespace hewn {

class Engine;

// Adds the UI system to the engine (once) and returns it.
UiSystem& addUi(Engine& engine);

// Adds the language facility (once), loaded, and returns it.
Strings& addStrings(Engine& engine);

}  // namespace hewn
