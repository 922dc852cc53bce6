// The shipped faces' advance widths and line metrics (assets/fonts/metrics.json, written with
// the fonts), so a label can be laid out where no face is rasterised: headless runs, the UI dump.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace hewn {

class FontMetrics {
  public:
    struct Face {
        float lineHeight = 56, ascender = 45;          // base pixels, as FreeType rounds them
        std::unordered_map<char32_t, float> advances;  // base pixels
    };

    // Empty, with `error` set, when the file is missing or malformed.
    bool load(const std::filesystem::path& file, std::string& error);
    bool empty() const { return faces_.empty(); }
    const Face* face(const std::string& file) const;
    // The advance of the first face of `chain` that has the character; a missing glyph takes
    // an em's half.
    float advance(const std::vector<const Face*>& chain, char32_t c) const;

  private:
    std::map<std::string, Face, std::less<>> faces_;
};

}  // namespace hewn
