// Runs the game as the options ask: window, headless, validate or bench.
#pragma once

#include <filesystem>

#include "app/Options.h"
#include "platform/content/AssetRoots.h"

namespace hewn::app {

int run(const Options& options);
// The assets folder: --assets, else next to the installed binary, else the source tree's.
std::filesystem::path findAssets(const Options& options);

}  // namespace hewn::app
