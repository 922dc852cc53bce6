// A label's lines and the scale that fits them in its box: words wrap at spaces, Chinese,
// Japanese and Korean text between characters, and a text still too big shrinks (to half at
// most). The drawer and the UI dump lay out with the same rules, each with its own widths.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hewn {

struct TextLine {
    std::u32string text;
    float width = 0;  // base pixels
};

struct TextFit {
    std::vector<TextLine> lines;
    float scale = 1;   // applied to the label's size
    float width = 0;   // the widest line, base pixels, before the scale
    float height = 0;  // the block (see blockHeight), base pixels, before the scale
};

class TextLayout {
  public:
    static constexpr float kBaseSize = 48;  // the base pixels of a label of fontSize 48
    static constexpr float kMinScale = 0.5f;

    // Decodes UTF-8; a bad byte reads as U+FFFD.
    static std::u32string decode(std::string_view s);
    // Whether a line may break before this character without a space (and after it).
    static bool isCjk(char32_t c);
    // A line takes the face's line height, the last one its letters' size only.
    static float blockHeight(size_t lines, float lineHeight) {
        return lines == 0 ? 0 : lineHeight * static_cast<float>(lines - 1) + kBaseSize;
    }

    // Splits at newlines, then wraps what runs past maxWidth (base pixels).
    static std::vector<TextLine> wrap(const std::u32string& text, float maxWidth,
                                      const std::function<float(char32_t)>& advance);
    // The largest scale (1 down to kMinScale) at which the wrapped text fits the box (base
    // pixels; a box without height is not shrunk for it).
    static TextFit fit(const std::u32string& text, float boxWidth, float boxHeight,
                       float lineHeight, const std::function<float(char32_t)>& advance);
};

}  // namespace hewn
