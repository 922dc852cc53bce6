// Setting up navigation: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/navigation/Navigation.h"

namespace hewn {

class Engine;

// Creates the Recast/Detour-backed navigation system and adds it to the engine.
Navigation& addNavigation(Engine& engine);

}  // namespace hewn
