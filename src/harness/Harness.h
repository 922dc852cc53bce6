// What tests and tools hang on a run: the input file, the bot, the match and world watchers,
// screenshots; and whether any of them failed the run.
#pragma once

#include <string>

namespace hewn {
class Engine;
}

namespace hewn::app {

struct HarnessOptions {
    std::string input;  // an input file to play, empty for none
    bool autoplay = false;
    std::string player = "bot";    // the player model the bot plays as
    std::string device = "touch";  // touch, keys or pad: what the bot plays with
    int matches = 0;               // matches to play before quitting, 0 for no limit
};

void addHarness(Engine& engine, const HarnessOptions& options);
// Writes a PNG of the current frame, making an offscreen renderer when there is none; false,
// with the reason on the log, when nothing was written (and the run then fails).
bool takeScreenshot(Engine& engine, const std::string& file);
// A screenshot written by other means (the window's renderer) that failed.
void noteScreenshotFailed();
// The run's exit code once the harness has had its say: a failed screenshot or a fault the world
// watcher saw turns a success into 1, with the reason on stderr.
int harnessExitCode(Engine& engine, int code);

}  // namespace hewn::app
