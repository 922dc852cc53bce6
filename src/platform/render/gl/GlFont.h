// A TrueType face rendered as signed distance fields into one atlas texture, so that text stays
// crisp at any size and can carry an outline.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlFont.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace hewn::gl {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas rectangle
    float width = 0, height = 0;           // bitmap size, base pixels (spread included)
    float left = 0, top = 0;               // bitmap offset from the pen, base pixels
    float advance = 0;                     // base pixels
    bool valid = false;
};

class GlFont {
  public:
    static constexpr int kBaseSize = 48;  // pixels the glyphs are rendered at
    static constexpr int kSpread = 6;     // pixels of distance on each side of an edge
    static constexpr int kAtlasSize = 1024;

    GlFont() = default;
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    bool load(const std::filesystem::path& file, std::string& error);
    // A face already in memory; `name` is what errors call it.
    bool load(std::span<const unsigned char> bytes, const std::string& name, std::string& error);
    const Glyph& glyph(char32_t codepoint);
    // Whether the face has a glyph of its own for the character (not the missing-glyph box).
    bool has(char32_t codepoint) const;
    GLuint texture() const { return tex_; }
    // Base pixels between lines and from a line's top to its baseline.
    float lineHeight() const { return lineHeight_; }
    float ascender() const { return ascender_; }
    // Grows whenever the atlas is cleared to make room, which moves every glyph.
    unsigned generation() const { return generation_; }

  private:
    bool open(const std::string& name, std::string& error);
    void clearAtlas();
    bool place(int w, int h, int& x, int& y);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    std::vector<unsigned char> fileData_;
    GLuint tex_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    float lineHeight_ = 56, ascender_ = 45;
    unsigned generation_ = 0;
};

}  // namespace hewn::gl
