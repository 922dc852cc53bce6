// Whether a TrueType font can draw a text: its character map names a glyph for every character.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hewn::app {

class FontFile {
  public:
    // Null, with `error` set, when the file cannot be read or is not a TrueType font.
    static std::optional<FontFile> open(const std::filesystem::path& file, std::string& error);
    bool hasGlyph(char32_t c) const;
    // The characters of UTF-8 `text` the font has no glyph for (spaces and line breaks aside),
    // each once, in UTF-8; "" when it draws them all.
    std::string missing(const std::string& text) const;

  private:
    std::string data_;
    size_t map_ = 0;  // offset of the character map subtable used
    int format_ = 0;  // 4 (basic plane) or 12 (every plane)
};

}  // namespace hewn::app
