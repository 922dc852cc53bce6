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
// Writes a PNG of the current frame, making an offscreen renderer when there is none; false,
// with the reason on the log, when nothing was written.
bool takeScreenshot(Engine& engine, const std::string& file);

}  // namespace hewn::app
