// Setting up sound: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/audio/Audio.h"

namespace hewn {

class Engine;

// Adds the audio system to the engine (once) and returns it; defined by the backend, which
// opens the device when asked and goes on silent, with a note on the log, when none opens.
Audio& addAudio(Engine& engine, AudioOptions options = {});

}  // namespace hewn
