// Setting up animation: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/animation/AnimatorSystem.h"

namespace hewn {

class Engine;

// Adds the animation system to the engine (once) and returns it.
AnimatorSystem& addAnimation(Engine& engine);

}  // namespace hewn
