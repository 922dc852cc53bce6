// Wires the platform's facilities into the engine for each run mode, and runs the loop.
#pragma once

#include <string>

#include "app/Options.h"

namespace hewn {
class Engine;
}

namespace hewn::app {

enum class RunMode { Headless, Window };

RunMode chooseMode(const Options& o);
// Adds the language facility and picks the language: --lang, the stored choice, the locale.
void chooseLanguage(Engine& engine, const Options& o);
void addSystems(Engine& engine, const Options& o, RunMode mode);
std::string firstBuildScene(Engine& engine);
int runLoop(Engine& engine, const Options& o, RunMode mode);

}  // namespace hewn::app
