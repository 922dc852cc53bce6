// Setting up input and haptics: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/input/Haptics.h"
#include "platform/input/Input.h"

namespace hewn {

class Engine;

// Adds the input system to the engine (once) and returns it.
Input& addInput(Engine& engine);

// Adds the haptics system to the engine (once) and returns it.
Haptics& addHaptics(Engine& engine);

}  // namespace hewn
