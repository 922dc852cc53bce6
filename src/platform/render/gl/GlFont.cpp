// FreeType glyphs as distance fields, packed row by row into an atlas on first use.
#include "platform/render/gl/GlFont.h"

#include <ft2build.h>  // FreeType
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <fstream>

namespace hewn::gl {

namespace {
FT_Library lib(void* p) {
    return static_cast<FT_Library>(p);
}
FT_Face face(void* p) {
    return static_cast<FT_Face>(p);
}
}  // namespace

// The face must go before the library, because FT_Done_FreeType also frees any face still open
// under it. The face's bytes in fileData_ are a member and so outlive this body.
GlFont::~GlFont() {
    if (face_) FT_Done_Face(face(face_));
    if (library_) FT_Done_FreeType(lib(library_));
    if (tex_) glDeleteTextures(1, &tex_);
}

bool GlFont::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": font file not found";
        return false;
    }
    fileData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return open(file.string(), error);
}

bool GlFont::load(std::span<const unsigned char> bytes, const std::string& name,
                  std::string& error) {
    fileData_.assign(bytes.begin(), bytes.end());
    return open(name, error);
}

// Both load forms end here and must have filled fileData_ first. FreeType reads a memory face from
// the caller's buffer without copying it, so fileData_ must stay unchanged while the face is open.
// The library is stored before the face is tried, so the destructor frees it after a failure too.
// Needs a current GL context.
bool GlFont::open(const std::string& name, std::string& error) {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) {
        error = "FreeType cannot start";
        return false;
    }
    library_ = l;
    FT_Int spread = kSpread;
    FT_Property_Set(l, "sdf", "spread", &spread);
    FT_Face f = nullptr;
    if (fileData_.empty() ||
        FT_New_Memory_Face(l, fileData_.data(), static_cast<FT_Long>(fileData_.size()), 0, &f)) {
        error = name + ": not a font FreeType can read";
        return false;
    }
    face_ = f;
    FT_Set_Pixel_Sizes(f, 0, kBaseSize);
    // FreeType gives these metrics in 64ths of a pixel: a height of 3584 is 56 pixels.
    lineHeight_ = static_cast<float>(f->size->metrics.height) / 64.0f;
    ascender_ = static_cast<float>(f->size->metrics.ascender) / 64.0f;
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    clearAtlas();
    return true;
}

// Also empties glyphs_, so a reference returned by an earlier glyph() call dangles from here on.
// The new generation tells holders of atlas coordinates that theirs are stale.
void GlFont::clearAtlas() {
    std::vector<unsigned char> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 zero.data());
    glyphs_.clear();
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    ++generation_;
}

// Fills rows left to right with a one-pixel gap, so linear filtering does not bleed between
// neighbours. With penX_ at 1000, a glyph 30 wide needs 1031 of 1024 pixels and starts a new row
// below the tallest glyph of the current one. False means no room is left below.
bool GlFont::place(int w, int h, int& x, int& y) {
    if (penX_ + w + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) return false;
    x = penX_;
    y = penY_;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

bool GlFont::has(char32_t codepoint) const {
    return face_ && FT_Get_Char_Index(face(face_), codepoint) != 0;
}

// A character the face lacks still loads as the missing-glyph box and counts as valid; has() tells
// the two apart. A failed load is cached as well, with valid false, and is not tried again until
// the atlas is cleared. A blank such as a space keeps its advance and takes no atlas room.
const Glyph& GlFont::glyph(char32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face f = face(face_);
    if (f && FT_Load_Char(f, codepoint, FT_LOAD_DEFAULT) == 0) {
        g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
        g.valid = true;
        bool drawn = FT_Render_Glyph(f->glyph, FT_RENDER_MODE_SDF) == 0;
        const FT_Bitmap& b = f->glyph->bitmap;
        int x = 0, y = 0;
        if (drawn && b.width > 0 && b.rows > 0) {
            int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
            if (!place(w, h, x, y)) {
                // Full: start again; the glyphs asked for later in this frame come back in.
                clearAtlas();
                place(w, h, x, y);
            }
            glBindTexture(GL_TEXTURE_2D, tex_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Bitmap rows may be padded, so the row length is the pitch (one byte per pixel); it
            // is reset to 0 for later uploads elsewhere.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, b.pitch);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, b.buffer);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            float s = static_cast<float>(kAtlasSize);
            g.u0 = static_cast<float>(x) / s;
            g.v0 = static_cast<float>(y) / s;
            g.u1 = static_cast<float>(x + w) / s;
            g.v1 = static_cast<float>(y + h) / s;
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
            g.left = static_cast<float>(f->glyph->bitmap_left);
            g.top = static_cast<float>(f->glyph->bitmap_top);
        }
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

}  // namespace hewn::gl
