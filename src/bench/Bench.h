// hewn bench: match speed, frame costs, scaling with rivals, level loads, drawing and memory,
// all measured in one run on this machine; one table on stdout, the same figures as JSON.
#pragma once

#include <filesystem>

#include "app/Options.h"

namespace hewn::app {

// Writes the JSON to --trace FILE when given, and nowhere otherwise.
// --seed picks the matches' seed. Returns 0 once every figure that can be taken here is taken.
int runBench(const Options& options, const std::filesystem::path& assets);

}  // namespace hewn::app
