// Setting up tweens: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/tween/Tweens.h"

namespace hewn {

class Engine;

// Adds the tween scheduler to the engine (once) and returns it.
Tweens& addTweens(Engine& engine);

}  // namespace hewn
