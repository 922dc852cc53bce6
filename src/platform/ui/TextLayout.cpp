// Line breaking and shrinking to fit, shared by the drawer and the UI dump.
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace hewn {

namespace {

// Punctuation that never starts a line, and what never ends one.
bool closesLine(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"!),.:;?]}、。〉》」』】〕〗〙ー！），．：；？｝";
    return kClosing.find(c) != std::u32string_view::npos;
}
bool opensLine(char32_t c) {
    static constexpr std::u32string_view kOpening = U"([{〈《「『【〔〖〘（［｛";
    return kOpening.find(c) != std::u32string_view::npos;
}

float widthOf(const std::u32string& s, const std::function<float(char32_t)>& advance) {
    float w = 0;
    for (char32_t c : s) w += advance(c);
    return w;
}

// A piece no line breaks inside, and whether a space stood before it.
struct BreakPiece {
    std::u32string text;
    bool spaced = false;
};

// Cuts one paragraph into the pieces wrap() places whole: "ab 日本。" gives "ab", "日" (spaced) and
// "本。", the full stop staying with the character before it.
std::vector<BreakPiece> breakPieces(const std::u32string& para) {
    std::vector<BreakPiece> out;
    bool spaced = false;
    for (size_t i = 0; i < para.size(); ++i) {
        const char32_t c = para[i];
        if (c == U' ') {
            // A run of spaces only sets the flag, so it counts as one, and trailing spaces vanish.
            spaced = true;
            continue;
        }
        // out.empty() must be tested first, since the later tests read out.back(). A space splits
        // even before closing punctuation.
        const bool newPiece =
            out.empty() || spaced ||
            ((TextLayout::isCjk(c) || TextLayout::isCjk(out.back().text.back())) &&
             !closesLine(c) && !opensLine(out.back().text.back()));
        if (newPiece)
            out.push_back({std::u32string(1, c), spaced});
        else
            out.back().text.push_back(c);
        spaced = false;
    }
    return out;
}

}  // namespace

std::u32string TextLayout::decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        const bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= s.size();
        if (extra < 0 || truncated) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F is 3, and the loop
        // makes it (3 << 6) | 0x29 = 0xE9, "é".
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence only one byte is skipped, so a valid character starting inside it
        // is still read.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

// The ranges take in CJK and full-width punctuation too, which is why breakPieces() also asks
// closesLine() and opensLine().
bool TextLayout::isCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

std::vector<TextLine> TextLayout::wrap(const std::u32string& text, float maxWidth,
                                       const std::function<float(char32_t)>& advance) {
    std::vector<TextLine> lines;
    auto flush = [&](const std::u32string& para) {
        std::u32string line;
        for (const BreakPiece& p : breakPieces(para)) {
            std::u32string candidate =
                line.empty() ? p.text : line + (p.spaced ? U" " : U"") + p.text;
            // A line takes its first piece whatever its width, so an overlong word stands alone
            // and runs past maxWidth. At a break the space before the piece is dropped.
            if (!line.empty() && widthOf(candidate, advance) > maxWidth) {
                lines.push_back({line, widthOf(line, advance)});
                line = p.text;
            } else {
                line = std::move(candidate);
            }
        }
        lines.push_back({line, widthOf(line, advance)});
    };
    std::u32string para;
    for (char32_t c : text) {
        if (c == U'\n') {
            flush(para);
            para.clear();
        } else if (c != U'\r') {
            para.push_back(c);
        }
    }
    // The last paragraph has no newline to flush it. Empty text therefore gives one empty line,
    // and "a\n" gives two lines.
    flush(para);
    return lines;
}

// Tries scales downwards and wraps afresh at each, because smaller letters leave more base pixels
// per line: a box 300 wide wraps at 600 when the scale is 0.5.
TextFit TextLayout::fit(const std::u32string& text, float boxWidth, float boxHeight,
                        float lineHeight, const std::function<float(char32_t)>& advance) {
    TextFit f;
    // Dividing by the scale and multiplying back can round slightly over the box, which must not
    // cause another shrink.
    constexpr float kSlack = 0.01f;
    // The clamp makes the last step land exactly on kMinScale, which ends the loop; text still too
    // big then is returned overflowing.
    for (float scale = 1;; scale = std::max(kMinScale, scale - 0.05f)) {
        f.scale = scale;
        f.lines = wrap(text, boxWidth / scale, advance);
        f.width = 0;
        for (const TextLine& l : f.lines) f.width = std::max(f.width, l.width);
        f.height = blockHeight(f.lines.size(), lineHeight);
        const bool wide = f.width * scale > boxWidth + kSlack;
        const bool tall = boxHeight > 0 && f.height * scale > boxHeight + kSlack;
        if ((!wide && !tall) || scale <= kMinScale) return f;
    }
}

}  // namespace hewn
