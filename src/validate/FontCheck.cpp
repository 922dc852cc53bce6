// Reading a TrueType font's character map ('cmap', formats 4 and 12), no more.
#include "validate/FontCheck.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

namespace hewn::app {

namespace {

// 64 * 1,048,576 = 67,108,864 bytes; open() holds the whole file in memory, so a larger one is
// refused before it is read.
constexpr size_t kMaxFontBytes = 64u << 20;

// Joins bytes high byte first: 01 02 gives 1 << 8 | 2 = 258. It does not check the range, so
// callers must prove that the bytes lie inside `d`.
uint32_t be(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
    return v;
}

// The next character of UTF-8 text; a broken sequence reads as U+FFFD.
char32_t nextChar(const std::string& s, size_t& i) {
    const auto b = static_cast<uint8_t>(s[i++]);
    // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one more. The mask
    // below keeps its low bits, 3, and a next byte of 0xA9 gives 3 << 6 | 0x29 = 0xE9.
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0) return 0xFFFD;
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call starts on it.
        if (i >= s.size() || (static_cast<uint8_t>(s[i]) >> 6) != 2) return 0xFFFD;
        c = c << 6 | (static_cast<uint8_t>(s[i++]) & 0x3F);
    }
    return c;
}

}  // namespace

std::optional<FontFile> FontFile::open(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!in || ec || size > kMaxFontBytes) {
        error = "cannot be read";
        return std::nullopt;
    }
    FontFile f;
    f.data_.assign(std::istreambuf_iterator<char>(in), {});
    const std::string& d = f.data_;
    // Subtracts instead of adding, so a huge offset or length from the file cannot wrap around and
    // pass.
    auto fits = [&](size_t at, size_t n) { return at <= d.size() && n <= d.size() - at; };
    if (!fits(0, 12)) {
        error = "not a TrueType font";
        return std::nullopt;
    }
    const uint32_t tables = be(d, 4, 2);
    size_t cmap = 0;
    // Directory entries take 16 bytes each after a 12-byte header: the tag comes first, the
    // table's offset at byte 8.
    for (uint32_t t = 0; t < tables && fits(12 + 16 * t, 16); ++t)
        if (d.compare(12 + 16 * t, 4, "cmap") == 0) cmap = be(d, 12 + 16 * t + 8, 4);
    if (cmap == 0 || !fits(cmap, 4)) {
        error = "not a TrueType font with a character map";
        return std::nullopt;
    }
    // A Unicode map: the full one (format 12) over the basic plane's (format 4).
    const uint32_t subtables = be(d, cmap + 2, 2);
    for (uint32_t s = 0; s < subtables && fits(cmap + 4 + 8 * s, 8); ++s) {
        const uint32_t platform = be(d, cmap + 4 + 8 * s, 2);
        const size_t at = cmap + be(d, cmap + 4 + 8 * s + 4, 4);
        if ((platform != 0 && platform != 3) || !fits(at, 16)) continue;
        const int format = static_cast<int>(be(d, at, 2));
        const bool full = format == 12 && fits(at, 16 + 12 * size_t{be(d, at + 12, 4)});
        const bool basic = format == 4 && fits(at, be(d, at + 2, 2));
        // The first full map wins, even over a basic one already chosen; a basic one is taken only
        // while nothing is chosen.
        if ((full && f.format_ != 12) || (basic && f.format_ == 0)) {
            f.format_ = format;
            f.map_ = at;
        }
    }
    if (f.format_ == 0) {
        error = "has no Unicode character map";
        return std::nullopt;
    }
    return f;
}

bool FontFile::hasGlyph(char32_t c) const {
    const std::string& d = data_;
    if (format_ == 12) {
        const uint32_t groups = be(d, map_ + 12, 4);
        for (uint32_t g = 0; g < groups; ++g) {
            const size_t at = map_ + 16 + 12 * size_t{g};
            // Glyphs run on from the group's first one, and glyph 0 means the font has no drawing
            // for the character.
            if (c >= be(d, at, 4) && c <= be(d, at + 4, 4))
                return be(d, at + 8, 4) + (c - be(d, at, 4)) != 0;
        }
        return false;
    }
    if (c > 0xFFFF) return false;
    const size_t segments = be(d, map_ + 6, 2) / 2;
    const size_t ends = map_ + 14, starts = ends + 2 * segments + 2;
    const size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
    if (offsets + 2 * segments > map_ + be(d, map_ + 2, 2)) return false;
    for (size_t s = 0; s < segments; ++s) {
        // Segments are sorted by end code, so the first that ends at or after the character is the
        // only one that can hold it.
        if (c > be(d, ends + 2 * s, 2)) continue;
        const uint32_t start = be(d, starts + 2 * s, 2);
        if (c < start) return false;
        const uint32_t delta = be(d, deltas + 2 * s, 2), offset = be(d, offsets + 2 * s, 2);
        // The sum wraps at 16 bits: character 65 with delta 65508 gives 65573 & 0xFFFF = glyph 37.
        if (offset == 0) return ((c + delta) & 0xFFFF) != 0;
        // The offset counts from its own entry in the offsets array, not from the start of the
        // map.
        const size_t at = offsets + 2 * s + offset + 2 * (c - start);
        if (at + 2 > d.size()) return false;
        const uint32_t glyph = be(d, at, 2);
        return glyph != 0 && ((glyph + delta) & 0xFFFF) != 0;
    }
    return false;
}

std::string FontFile::missing(const std::string& text) const {
    std::set<char32_t> seen;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t from = i;
        const char32_t c = nextChar(text, i);
        // A character goes into `seen` before its glyph is looked up, so a repeated one costs no
        // second search and is listed once.
        if (c == ' ' || c == '\n' || !seen.insert(c).second || hasGlyph(c)) continue;
        out += text.substr(from, i - from);
    }
    return out;
}

}  // namespace hewn::app
