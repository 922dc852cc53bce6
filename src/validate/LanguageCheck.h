// hewn validate's look at the string tables: each language's table holds exactly English's
// keys, none empty, and the faces the language draws with have a glyph for every character.
#pragma once

#include <string>
#include <vector>

#include "platform/content/AssetRoots.h"

namespace hewn::app {

void checkLanguages(const AssetRoots& assets, std::vector<std::string>& problems);

}  // namespace hewn::app
