// `hewn validate`: every asset loaded and checked as the game reads it.
#pragma once

#include "platform/content/AssetRoots.h"

namespace hewn::app {

// Prints each problem with its file and field; 0 when there are none, 1 otherwise.
int validateAssets(const AssetRoots& assets);

}  // namespace hewn::app
