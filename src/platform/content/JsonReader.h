// Every JSON text the game reads goes through here: a nesting bound keeps the parser's and the
// printer's recursion off a hostile file's depth.
#pragma once

#include <nlohmann/json.hpp>  // the parsed document
#include <string>
#include <string_view>

namespace hewn {

// Deeper than any content (a scene's 64 object levels take about 130), far above the stack.
constexpr int kMaxJsonDepth = 256;

// The parsed document, or a discarded value with `error` set ("not valid JSON", "nests deeper
// than 256 levels"); the caller puts the file's name in front.
nlohmann::json readJson(std::string_view text, std::string& error);
// The same without the reason.
nlohmann::json readJson(std::string_view text);

}  // namespace hewn
