// The hewn command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hewn::app {

struct Options {
    std::string command;  // "" (play), "validate", "bench"
    bool help = false;
    bool version = false;
    bool headless = false;
    bool autoplay = false;
    std::string player = "bot";    // the player model that --autoplay plays
    std::string device = "touch";  // what --autoplay plays with: touch, keys or pad
    bool devKeys = false;
    bool fps = false;  // frame rate and frame time in a corner of the window
    uint64_t seed = 1;
    std::optional<double> seconds;
    std::optional<int> matches;
    std::optional<int> level;
    std::string prefs;
    std::string trace;
    std::string assets;
    std::string assetsOverlay;  // files read before the assets folder's
    std::string input;
    std::string screenshot;
    double screenshotAt = 0;
    std::string scene;
    std::string lang;  // a language code; "" follows the settings, then the locale
};

// Returns an error message, or nothing when the arguments are good.
std::optional<std::string> parseOptions(int argc, char** argv, Options& out);
const char* usage();
// What a run that needs a window says when there is no display, and what to run instead.
const char* noDisplayMessage();

}  // namespace hewn::app
