// hewn validate's look at the string tables: each language's table holds exactly English's
// keys, none empty, and the faces the language draws with have a glyph for every character.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hewn::app {

void checkLanguages(const std::filesystem::path& assets, std::vector<std::string>& problems);

}  // namespace hewn::app
