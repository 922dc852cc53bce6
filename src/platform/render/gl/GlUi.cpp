// UI drawing over the 3D frame: every canvas back to front, its images (plain, built-in
// pictures or PNG sprites, with their fills), its text labels and any trails under it.
#include "platform/render/gl/GlUi.h"

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlBuiltinFace.h"
#include "platform/render/gl/GlFont.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Strings.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiSystem.h"

namespace hewn::gl {

namespace {

// Turns the whole UI into one list of screen-space triangles and draws it in batches. draw goes
// through the canvases in order and walks each object tree; images, labels and trails all end in
// quad, which appends six vertices and starts a new batch when the texture or shader variant
// changes. The list is uploaded once and drawBatches replays it in order, so later quads cover
// earlier ones. redraw replays the batches and buffer left by the last draw. init has to run
// before either, since it makes the programs, the vertex layout and the white texture.
constexpr int kFloats = 24;  // per vertex: see kUiVertex

// Nothing but tightly packed floats, so that the array can be uploaded as it is and attribute
// offsets can be counted in floats.
struct Vertex {
    float v[kFloats];
};

// What every vertex of one quad shares.
struct QuadStyle {
    Color color{1, 1, 1, 1};
    float mode = 0, softness = 0, outline = 0, shape = 0;
    // Fill method, amount, origin and clockwise flag, in that order. Method 0 means no fill, and
    // quad picks the shader variant by it.
    float fill[4] = {0, 1, 0, 1};
    Vec2 size{1, 1};
    Color outlineColor{0, 0, 0, 0};
};

// The number goes to the shader as the quad's shape. 0 means the name is not built in and
// drawImage looks for a PNG instead, so a built-in name wins over a PNG of the same name.
int builtInShape(std::string_view name) {
    if (name == "circle" || name == "knob" || name == "dot") return 1;
    if (name == "ring" || name == "dial") return 2;
    if (name == "rounded" || name == "panel" || name == "button") return 3;
    if (name == "coin") return 4;
    if (name == "gear") return 5;
    if (name == "hand") return 6;
    if (name == "focus") return 7;
    return 0;
}

// Letters and their outline this close in lightness draw without it.
constexpr float kOutlineContrast = 3.0f;

// Undoes the sRGB curve of each channel before weighting, because the weights hold for linear
// light. They add up to 1, so white gives 1 and black 0.
float relativeLuminance(Color c) {
    auto ch = [](float x) {
        return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * ch(c.r) + 0.7152f * ch(c.g) + 0.0722f * ch(c.b);
}

// The order of the arguments does not matter and alpha is ignored. The result runs from 1 for
// equal lightness to 21 for black and white: 1.05 / 0.05.
float contrastOf(Color a, Color b) {
    const float la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace

struct GlUi::Impl {
    // Variant = mode * 2 + fill: modes 0 picture, 1 text, 2 built-in shape.
    Program programs[6];
    GLuint vao = 0, vbo = 0, white = 0;
    // Keyed by the file name that font() works out. A null entry marks a face that failed to load,
    // so it is tried and logged once.
    std::map<std::string, std::unique_ptr<GlFont>, std::less<>> fonts;
    std::unique_ptr<GlFont> builtin;  // made on first need
    bool builtinTried = false;
    std::map<std::string, GLuint, std::less<>> sprites;  // 0: not loadable
    std::vector<Vertex> verts;
    struct Batch {
        GLuint texture;
        int variant;
        size_t first, count;
    };
    // Consecutive ranges of verts in painting order.
    std::vector<Batch> batches;
    int quads = 0;
    Engine* engine = nullptr;

    // What each concrete component type draws as, found once per type instead of three casts
    // per component per frame.
    enum class Kind : uint8_t { None, Image, Text, Trail };
    std::unordered_map<const std::type_info*, Kind> kinds;
    // A label's face and the faces after it for the glyphs it lacks.
    using Chain = std::vector<GlFont*>;
    // Entries are not erased, and map nodes keep their address, so a Layout can hold a pointer to
    // its chain and compare it.
    std::map<std::string, Chain, std::less<>> chains;
    // Each label's lines, kept while its text, faces and box stay the same.
    struct Layout {
        std::string text;
        const Chain* chain = nullptr;
        float maxWidth = 0, maxHeight = 0;
        TextFit fit;
        uint64_t frame = 0;
    };
    // Keyed by the label's address, which is never followed. The entry's own copies of text, chain
    // and box decide whether the fit still holds, and draw drops entries whose frame number is
    // old.
    std::unordered_map<const Text*, Layout> layouts;
    uint64_t frameNumber = 0;

    // The GL calls need the context to be current still when the UI is destroyed.
    ~Impl() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (white) glDeleteTextures(1, &white);
        for (auto& [name, tex] : sprites)
            if (tex) glDeleteTextures(1, &tex);
    }

    bool init(Engine& e, std::string& error) {
        engine = &e;
        // Must number the variants as quad does: v = 3 is mode 1 with an odd remainder, so it gets
        // both TEXT and FILL.
        for (int v = 0; v < 6; ++v) {
            int mode = v / 2;
            std::string defines = std::string(mode == 1   ? "#define TEXT\n"
                                              : mode == 2 ? "#define SHAPE\n"
                                                          : "") +
                                  (v % 2 ? "#define FILL\n" : "");
            if (!programs[v].build(kUiVertex, kUiFragment, error, defines.c_str())) return false;
        }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Component counts of attributes 0 to 7, in the order in which vertex() writes the floats.
        // They add up to 24, which is kFloats; a new field has to be added in all three places and
        // in the shader.
        const int sizes[] = {2, 2, 4, 4, 2, 4, 2, 4};
        size_t offset = 0;
        for (GLuint a = 0; a < 8; ++a) {
            glEnableVertexAttribArray(a);
            // The last argument is a byte offset into the bound buffer: attribute 2 follows 2 + 2
            // floats and starts at byte 16. The vertex array remembers the buffer, so drawing only
            // has to bind the array.
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<void*>(offset * sizeof(float)));
            offset += static_cast<size_t>(sizes[a]);
        }
        glBindVertexArray(0);
        // A single opaque white texel, bound for quads that have no picture, so that they go
        // through the same path as the others.
        const unsigned char px[4] = {255, 255, 255, 255};
        white = makeTexture(1, 1, px);
        return true;
    }

    static GLuint makeTexture(int w, int h, const unsigned char* rgba) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    // A PNG sprite under assets/ ("sprites/Coin" or "Coin" for assets/sprites/Coin.png).
    GLuint sprite(const std::string& name) {
        // Returns a stored 0 as well, so a sprite that failed to load is not read or logged again
        // each frame.
        if (auto it = sprites.find(name); it != sprites.end()) return it->second;
        GLuint tex = 0;
        std::string rel = name.find('/') == std::string::npos ? "sprites/" + name : name;
        std::string why;
        if (!Resources::validName(rel, &why)) {
            engine->log().error("Image sprite \"" + name + "\": " + why);
        } else {
            auto file = engine->resources().roots().file(rel + ".png");
            int w = 0, h = 0;
            std::vector<uint8_t> rgba;
            std::string error;
            if (readPng(file, w, h, rgba, error))
                tex = makeTexture(w, h, rgba.data());
            else
                engine->log().error("Image sprite \"" + name + "\": " + error +
                                    "; drawing a plain rectangle");
        }
        sprites.emplace(name, tex);
        return tex;
    }

    // Brings the spellings of a name to one key: "fonts/Foo", "Foo" and "Foo.ttf" all become
    // "Foo.ttf". An empty name takes the default face. The result is null only when the built-in
    // face is not available either.
    GlFont* font(const std::string& name) {
        std::string file = name.empty() ? "DejaVuSans-Bold.ttf" : name;
        if (file.starts_with("fonts/")) file = file.substr(6);
        if (file.find('.') == std::string::npos) file += ".ttf";
        if (auto it = fonts.find(file); it != fonts.end())
            return it->second ? it->second.get() : builtinFont();
        auto f = std::make_unique<GlFont>();
        std::string error;
        std::string why;
        // The name is checked before a path is built from it, and a refused name takes the same
        // fallback as a file that cannot be read.
        bool ok = Resources::validName("fonts/" + file, &why);
        if (!ok) error = "font \"" + name + "\": " + why;
        if (ok) ok = f->load(engine->resources().roots().file("fonts/" + file), error);
        if (!ok) {
            engine->log().error("Text font: " + error + "; drawing with the face built in");
            f.reset();
        }
        GlFont* loaded = fonts.emplace(file, std::move(f)).first->second.get();
        return loaded ? loaded : builtinFont();
    }

    // What a label draws with when its font cannot be read: no text at all would hide even the
    // message that says the fonts are gone.
    GlFont* builtinFont() {
        if (builtinTried) return builtin.get();
        // Set before the attempt, so that a failure is logged once and later calls return null
        // straight away.
        builtinTried = true;
        if (builtinFace().empty()) return nullptr;
        auto f = std::make_unique<GlFont>();
        std::string error;
        if (f->load(builtinFace(), "the built-in face", error))
            builtin = std::move(f);
        else
            engine->log().error("Text font: " + error);
        return builtin.get();
    }

    // The order of these floats is the vertex layout set up in init. Everything but position, uv
    // and local is repeated on all the vertices of a quad.
    void vertex(Vec2 screen, Vec2 uv, Vec2 local, const QuadStyle& s) {
        Vertex v{{screen.x,
                  screen.y,
                  uv.x,
                  uv.y,
                  s.color.r,
                  s.color.g,
                  s.color.b,
                  s.color.a,
                  s.mode,
                  s.softness,
                  s.outline,
                  s.shape,
                  local.x,
                  local.y,
                  s.fill[0],
                  s.fill[1],
                  s.fill[2],
                  s.fill[3],
                  s.size.x,
                  s.size.y,
                  s.outlineColor.r,
                  s.outlineColor.g,
                  s.outlineColor.b,
                  s.outlineColor.a}};
        verts.push_back(v);
    }

    // corners: lower left, upper left, upper right, lower right, with their uv and local points.
    void quad(GLuint texture, const Vec2 (&p)[4], const Vec2 (&uv)[4], const Vec2 (&local)[4],
              const QuadStyle& s) {
        // Adding a half rounds the float mode to its whole number. A built-in shape with a fill
        // gives 2 * 2 + 1 = 5, plain text gives 2.
        int variant = static_cast<int>(s.mode + 0.5f) * 2 + (s.fill[0] > 0 ? 1 : 0);
        // Only the last batch can be extended. Joining an earlier one with the same texture would
        // paint this quad beneath the quads queued in between.
        if (batches.empty() || batches.back().texture != texture ||
            batches.back().variant != variant)
            batches.push_back({texture, variant, verts.size(), 0});
        // Two triangles that share the diagonal from lower left to upper right.
        const int order[6] = {0, 3, 2, 0, 2, 1};
        for (int i : order) vertex(p[i], uv[i], local[i], s);
        batches.back().count += 6;
        ++quads;
    }

    // World x and y under a canvas are taken as screen pixels, and depth is dropped.
    static Vec2 toScreen(const Transform& t, Vec2 local) {
        Vec3 w = t.transformPoint({local.x, local.y, 0});
        return {w.x, w.y};
    }

    // Transforms each corner of the rectangle by itself, so a rotated or scaled image stays a
    // correct quad. Empty rectangles and fully transparent colours add nothing.
    void drawImage(const Image& img) {
        RectTransform* rt = img.rectTransform();
        if (!rt) return;
        UiRect r = rt->rect();
        if (r.width <= 0 || r.height <= 0) return;
        const Transform& t = img.transform();
        Vec2 p[4] = {toScreen(t, r.min()), toScreen(t, {r.x, r.y + r.height}), toScreen(t, r.max()),
                     toScreen(t, {r.x + r.width, r.y})};
        float screenWidth = (p[3] - p[0]).length();
        QuadStyle s;
        s.color = img.drawColor();
        if (s.color.a <= 0) return;
        s.size = r.size();
        // An image 100 units wide that covers 200 pixels gets 0.5. One squeezed to no width on
        // screen gets 1 rather than a division by zero.
        s.softness = screenWidth > 0 ? r.width / screenWidth : 1;  // local units per pixel
        switch (img.fillMethod()) {
            case FillMethod::None:
                s.fill[0] = 0;
                break;
            case FillMethod::Horizontal:
                s.fill[0] = 1;
                break;
            case FillMethod::Vertical:
                s.fill[0] = 2;
                break;
            case FillMethod::Radial360:
                s.fill[0] = 3;
                break;
        }
        s.fill[1] = clamp01(img.fillAmount);
        s.fill[2] = static_cast<float>(std::clamp(img.fillOrigin, 0, 3));
        s.fill[3] = img.fillClockwise ? 1 : 0;
        // Stays in use for an image without a sprite and for a sprite that could not be loaded, so
        // both draw as plain rectangles in the image's colour.
        GLuint tex = white;
        if (int shape = builtInShape(img.sprite)) {
            s.mode = 2;
            s.shape = static_cast<float>(shape);
        } else if (!img.sprite.empty()) {
            if (GLuint sp = sprite(img.sprite)) tex = sp;
        }
        // Fractions of the rectangle measured from its lower left corner, whatever its size; the
        // size itself travels in the style.
        const Vec2 local[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Pictures are stored top row first.
        const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        quad(tex, p, uv, local, s);
    }

    // The label's face, then the language's and every other shipped face.
    const Chain& chainOf(const Text& label) {
        const Strings* strings = engine->system<Strings>();
        // The language code is part of the key, so switching language picks another chain, and
        // fitOf then sees a new address and lays the label out again.
        std::string id = label.font + "|" + (strings ? strings->current().code : "");
        if (auto it = chains.find(id); it != chains.end()) return it->second;
        Chain chain;
        if (GlFont* own = font(label.font)) chain.push_back(own);
        // An empty chain means that not even the built-in face loaded, and drawText skips the
        // label. A face may turn up twice behind the first, which does no harm because faceFor
        // stops at the first hit.
        if (strings && !chain.empty())
            for (const std::string& name : strings->faceChain(label.font))
                if (GlFont* f = font(name); f && f != chain.front()) chain.push_back(f);
        return chains.emplace(std::move(id), std::move(chain)).first->second;
    }

    // The first face of the chain that has the character; the label's own when none has.
    static GlFont& faceFor(const Chain& chain, char32_t c) {
        // The chain must not be empty, since the fallback takes its front; drawText checks this
        // before any call.
        for (GlFont* f : chain)
            if (f->has(c)) return *f;
        return *chain.front();
    }

    const TextFit& fitOf(const Text& label, const Chain& chain, float maxWidth, float maxHeight) {
        Layout& l = layouts[&label];
        // Marks the layout as used, or the sweep in draw would drop it at the end of this frame.
        l.frame = frameNumber;
        if (l.chain != &chain || l.maxWidth != maxWidth || l.maxHeight != maxHeight ||
            l.text != label.text) {
            l.chain = &chain;
            l.maxWidth = maxWidth;
            l.maxHeight = maxHeight;
            l.text = label.text;
            // Works in base pixels. Advances come from the same face choice that drawText makes,
            // so measured line widths match the letters drawn.
            l.fit = TextLayout::fit(
                TextLayout::decode(label.text), maxWidth, maxHeight, chain.front()->lineHeight(),
                [&chain](char32_t c) { return faceFor(chain, c).glyph(c).advance; });
        }
        return l.fit;
    }

    // One number for the whole chain, so drawText can notice a change in any of its faces without
    // keeping a list.
    static unsigned generations(const Chain& chain) {
        unsigned g = 0;
        for (const GlFont* f : chain) g += f->generation();
        return g;
    }

    // Types that draw nothing are remembered too, so later components of such a type cost one
    // lookup. walk relies on this answer for its static casts.
    Kind kindOf(const Component* c) {
        const std::type_info* type = &typeid(*c);
        if (auto it = kinds.find(type); it != kinds.end()) return it->second;
        Kind k = dynamic_cast<const Image*>(c)           ? Kind::Image
                 : dynamic_cast<const Text*>(c)          ? Kind::Text
                 : dynamic_cast<const TrailRenderer*>(c) ? Kind::Trail
                                                         : Kind::None;
        kinds.emplace(type, k);
        return k;
    }

    // Lays out in base pixels, scales by k to the label's local units and transforms each glyph's
    // corners to the screen, so labels turn and scale with their objects.
    void drawText(const Text& label) {
        RectTransform* rt = label.rectTransform();
        if (!rt || label.text.empty() || label.fontSize <= 0) return;
        const Chain& chain = chainOf(label);
        if (chain.empty()) return;
        GlFont* f = chain.front();
        QuadStyle s;
        s.color = label.drawColor();
        if (s.color.a <= 0) return;
        UiRect r = rt->rect();
        const Transform& t = label.transform();
        // Local units per base pixel before any shrinking. At twice the base size k0 is 2, and a
        // box 300 units wide offers the layout 150 base pixels.
        float k0 = static_cast<float>(label.fontSize) / GlFont::kBaseSize;
        // A box without width gets a practically endless line instead of one that breaks at every
        // letter. A negative height counts as 0.
        const TextFit& fit =
            fitOf(label, chain, r.width > 0 ? r.width / k0 : 1e9f, std::max(r.height, 0.0f) / k0);
        float k = k0 * fit.scale;  // local units per base px
        float pixelsPerLocal = (toScreen(t, {1, 0}) - toScreen(t, {0, 0})).length();
        float basePx = k * std::max(pixelsPerLocal, 1e-4f);  // screen pixels per base pixel
        float perBase = 0.5f / GlFont::kSpread;              // distance-field units per base pixel
        s.mode = 1;
        // The soft edge is 0.7 of a screen pixel expressed in distance-field units, so letters
        // stay equally crisp at any size: doubling basePx halves it, within the clamp.
        s.softness = std::clamp(0.7f * perBase / basePx, 0.01f, 0.25f);
        // From local units to base pixels to field units. kSpread base pixels make 0.5, and the
        // cap of 0.45 keeps the outline inside that range.
        s.outline = std::clamp(label.outlineWidth / k * perBase, 0.0f, 0.45f);
        // Dark letters on a light plate: a dark outline would only make them heavier.
        if (contrastOf(s.color, label.outlineColor) < kOutlineContrast) s.outline = 0;
        s.outlineColor = label.outlineColor;
        // The outline fades along with the letters.
        s.outlineColor.a *= s.color.a;

        const std::vector<TextLine>& lines = fit.lines;
        float lineH = f->lineHeight() * k;
        float blockH = lineH * static_cast<float>(lines.size());
        TextAnchor a = label.alignment();
        // The anchors run row by row in threes: value 5 gives column 2 and row 1, the right side
        // of the middle row.
        int col = static_cast<int>(a) % 3,
            row = static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
        // Local y points up. In a box from 0 to 100 with a block 40 high, the top of the text lies
        // at 100, 70 or 40.
        float top = row == 0   ? r.y + r.height
                    : row == 1 ? r.y + (r.height + blockH) / 2
                               : r.y + blockH;
        float baseline = top - f->ascender() * k;
        // Read after fitOf, because measuring calls glyph() as well; only changes during the loop
        // below should stop the label.
        const unsigned generation = generations(chain);
        for (const TextLine& line : lines) {
            float w = line.width * k;
            float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
            for (char32_t c : line.text) {
                GlFont& face = faceFor(chain, c);
                const Glyph& g = face.glyph(c);
                if (generations(chain) != generation) return;  // an atlas restarted: next frame

                // Glyphs without a picture, such as a space, only move the pen.
                if (g.width > 0) {
                    // left and top lead from the pen on the baseline to the glyph's upper left
                    // corner; the lower edge is found by going down from there.
                    float x0 = x + g.left * k, y1 = baseline + g.top * k;
                    float x1 = x0 + g.width * k, y0 = y1 - g.height * k;
                    Vec2 p[4] = {toScreen(t, {x0, y0}), toScreen(t, {x0, y1}),
                                 toScreen(t, {x1, y1}), toScreen(t, {x1, y0})};
                    // v0 belongs to the glyph's top edge, so the two upper corners take it.
                    Vec2 uv[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
                    Vec2 local[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                    quad(face.texture(), p, uv, local, s);
                }
                x += g.advance * k;
            }
            baseline -= lineH;
        }
    }

    // A trail under a canvas records screen pixels; its widths are canvas units.
    void drawTrail(const TrailRenderer& trail) {
        const auto& pts = trail.points();
        // A segment needs two points, and age() divides by the trail's time.
        if (pts.size() < 2 || trail.time <= 0) return;
        double now = engine->time().time;
        // The scale of the parent counts, and the trail's own only when it has no parent. Only the
        // size matters, so a mirrored scale does not turn the widths negative.
        float scale = std::fabs(trail.transform().lossyScale().x);
        Transform* parent = trail.transform().parent();
        if (parent) scale = std::fabs(parent->lossyScale().x);
        QuadStyle s;
        const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            // A break means that the trail was interrupted before this point, so the two are not
            // joined.
            if (pts[i + 1].breakBefore) continue;
            Vec2 a{pts[i].position.x, pts[i].position.y},
                b{pts[i + 1].position.x, pts[i + 1].position.y};
            Vec2 d = b - a;
            float len = d.length();
            // Points this close give no usable direction, and dividing by their distance could
            // blow up.
            if (len < 1e-3f) continue;
            // Unit vector across the segment: d = (3, 4) gives (-0.8, 0.6). Half the width goes to
            // each side of the line.
            Vec2 n{-d.y / len, d.x / len};
            // 0 for a point just recorded and 1 once it is as old as the trail's time: half a
            // second into a trail of 2 seconds gives 0.25.
            auto age = [&](size_t j) {
                return clamp01(static_cast<float>((now - pts[j].time) / trail.time));
            };
            float ta = age(i), tb = age(i + 1);
            float wa = lerpf(trail.startWidth, trail.endWidth, ta) * scale * 0.5f;
            float wb = lerpf(trail.startWidth, trail.endWidth, tb) * scale * 0.5f;
            // A quad has a single colour, so the segment takes that of its mean age, while its
            // width still tapers from one end to the other.
            s.color = lerp(trail.startColor, trail.endColor, (ta + tb) / 2);
            Vec2 p[4] = {a - n * wa, a + n * wa, b + n * wb, b - n * wb};
            quad(white, p, uv, uv, s);
        }
    }

    // Draws an object's own components before its children, so children lie over their parent and
    // later siblings over earlier ones. An inactive or destroyed object hides its whole subtree.
    void walk(const GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        for (const auto& owned : o.components()) {
            const Component* c = owned.get();
            Kind kind = kindOf(c);
            if (kind == Kind::None || c->destroyed() || !c->isActiveAndEnabled()) continue;
            if (kind == Kind::Image)
                drawImage(*static_cast<const Image*>(c));
            else if (kind == Kind::Text)
                drawText(*static_cast<const Text*>(c));
            else
                drawTrail(*static_cast<const TrailRenderer*>(c));
        }
        for (Transform* ch : o.transform().children()) walk(ch->gameObject());
    }

    std::vector<Canvas*> canvases() {
        // The UI system's list is used as it comes. Without that system the root canvases are
        // gathered here, and the stable sort keeps those of equal order in the sequence they were
        // found.
        if (UiSystem* ui = engine->system<UiSystem>()) return ui->canvases();
        std::vector<Canvas*> out;
        for (Canvas* c : engine->scene().findObjectsOfType<Canvas>())
            if (!c->transform().parent()) out.push_back(c);
        std::stable_sort(out.begin(), out.end(),
                         [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        return out;
    }

    // Returns the number of quads queued. Batches and vertices are rebuilt from nothing every
    // time, while fonts, sprites, chains and layouts carry over.
    int draw(int w, int h) {
        verts.clear();
        batches.clear();
        quads = 0;
        ++frameNumber;
        for (Canvas* c : canvases()) {
            // Before the walk, which reads the rectangles and transforms under this canvas.
            c->fit();
            walk(c->gameObject());
        }
        // Labels not drawn this frame may be gone: their layouts go too.
        std::erase_if(layouts, [&](const auto& kv) { return kv.second.frame != frameNumber; });
        // batches is empty too in this case, so a redraw after such a frame draws nothing instead
        // of replaying an older buffer.
        if (verts.empty()) return 0;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                     verts.data(), GL_STREAM_DRAW);
        drawBatches(w, h);
        return quads;
    }

    // Vertices keep the screen positions of the last draw; a different w or h changes only
    // uScreen.
    void drawBatches(int w, int h) {
        if (batches.empty()) return;
        // Uniform values belong to a program, so each variant has to be given its own copy.
        for (const Program& p : programs) {
            p.use();
            glUniform2f(p.uniform("uScreen"), static_cast<float>(w), static_cast<float>(h));
            glUniform1i(p.uniform("uTexture"), 0);
        }
        // Order alone decides what covers what, so depth is ignored, and a mirrored transform may
        // reverse a quad's winding, which culling would hide.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The source colour is added unscaled, so the shader has to deliver it already multiplied
        // by its alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        for (const Batch& b : batches) {
            programs[b.variant].use();
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        }
        // Blending is switched off again, but depth testing and culling stay off for whatever
        // draws next.
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
};

GlUi::GlUi() : impl_(std::make_unique<Impl>()) {}
GlUi::~GlUi() = default;
bool GlUi::init(Engine& engine, std::string& error) {
    return impl_->init(engine, error);
}
// The engine passed here is not used; drawing works with the one given to init, which therefore
// has to outlive the UI's use.
int GlUi::draw(Engine&, int width, int height) {
    return impl_->draw(width, height);
}
// Skips the walk and the upload, so changes to the UI since the last draw do not show.
void GlUi::redraw(int width, int height) {
    impl_->drawBatches(width, height);
}

}  // namespace hewn::gl
