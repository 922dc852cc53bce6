// Setting up physics: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/physics/Physics.h"

namespace hewn {

class Engine;

// Creates the Bullet-backed physics system and adds it to the engine.
Physics& addPhysics(Engine& engine);

}  // namespace hewn
