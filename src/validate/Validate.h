// `hewn validate`: every asset loaded and checked as the game reads it.
#pragma once

#include <filesystem>

namespace hewn::app {

// Prints each problem with its file and field; 0 when there are none, 1 otherwise.
int validateAssets(const std::filesystem::path& assets);

}  // namespace hewn::app
