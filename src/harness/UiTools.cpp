// UI clicks and dumps for input files, the bot and the end of a run.
#include "harness/UiTools.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/debug/Trace.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdNetworkOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Strings.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiSystem.h"

namespace hewn::app {

namespace {

// Screen corners (origin lower left) as [x, y, w, h] from the top-left corner.
UiRect topLeftBox(const std::array<Vec2, 4>& corners, float screenH) {
    // Taking the minimum and maximum over all four corners gives an upright bounding box whatever
    // order the corners come in, so a rotated or mirrored rectangle still gets a width and height
    // of zero or more.
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // The top edge is the largest y when the origin is at the bottom, so that is the one flipped:
    // corners from y 100 to 300 on a screen 1000 high give y 700 and height 200.
    return {x0, screenH - y1, x1 - x0, y1 - y0};
}

std::string oneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

std::string rectJson(const UiRect& r) {
    return "[" + oneDecimal(r.x) + "," + oneDecimal(r.y) + "," + oneDecimal(r.width) + "," +
           oneDecimal(r.height) + "]";
}

// Drawn over everything under it: a plain, opaque rectangle.
bool opaque(const UiGraphic& g) {
    // An image with a sprite may have see-through parts and a partly filled one leaves some of its
    // box bare, so neither may hide what lies below. An alpha of 0.95 or more passes as solid.
    const auto* i = dynamic_cast<const Image*>(&g);
    return i && i->sprite.empty() && i->fillMethod() == FillMethod::None &&
           g.drawColor().a >= 0.95f;
}

// Visible this frame: on an active canvas, not faded out, not empty, on the screen, and not
// wholly under an opaque rectangle drawn after it (a full-screen ad, the banner).
bool drawn(const UiGraphic& g, const UiRect& box, const Engine& e,
           const std::unordered_map<const UiGraphic*, size_t>& order,
           const std::vector<std::pair<size_t, UiRect>>& covers) {
    // A graphic that no canvas collected has no entry in the order and so is not drawn. The alpha
    // limit also drops a colour at 1/255, about 0.0039.
    auto at = order.find(&g);
    if (at == order.end() || g.drawColor().a <= 0.004f) return false;
    if (const auto* t = dynamic_cast<const Text*>(&g); t && t->text.empty()) return false;
    // The fill amount counts only when a fill method is set; a plain image with amount 0 still
    // shows.
    if (const auto* i = dynamic_cast<const Image*>(&g);
        i && i->fillMethod() != FillMethod::None && i->fillAmount <= 0)
        return false;
    const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
    // The comparisons are strict, so a box that merely touches an edge is off the screen: x -50
    // with width 50 ends at 0 and fails, as does a box starting at x 1080 on a screen 1080 wide.
    if (!(box.width > 0 && box.height > 0 && box.x < w && box.y < h && box.x + box.width > 0 &&
          box.y + box.height > 0))
        return false;
    // The index must be strictly greater, which keeps an opaque image from hiding itself. One
    // cover has to contain the whole box; two that hide it only between them do not count.
    for (const auto& [index, c] : covers)
        if (index > at->second && c.x <= box.x && c.y <= box.y &&
            c.x + c.width >= box.x + box.width && c.y + c.height >= box.y + box.height)
            return false;
    return true;
}

// Works in two passes. The first numbers what the canvases draw and collects the opaque covers;
// the second writes out the scene's graphics. The order must be complete before the second pass,
// since what hides a graphic comes later in it. A graphic that no canvas collected is still
// listed, with "drawn" false and no "order".
std::string graphicsJson(Engine& engine) {
    const float screenH = static_cast<float>(engine.screenHeight());
    // Drawing order: canvases back to front, each in its own order.
    std::unordered_map<const UiGraphic*, size_t> order;
    std::vector<std::pair<size_t, UiRect>> covers;
    if (UiSystem* ui = engine.system<UiSystem>()) {
        std::vector<UiGraphic*> list;
        for (Canvas* c : ui->canvases()) {
            list.clear();
            c->collectGraphics(list);
            for (UiGraphic* g : list) {
                // The map's size before the insert is the next free index: the first graphic gets
                // 0, and a higher number lies further in front.
                const size_t index = order.size();
                order.emplace(g, index);
                // The cover keeps its graphic's index and uses the same top-left pixels as the
                // boxes in the second pass, so drawn() can compare both directly.
                if (const RectTransform* rt = g->rectTransform(); rt && opaque(*g))
                    covers.emplace_back(index, topLeftBox(rt->screenCorners(), screenH));
            }
        }
    }
    std::string out = "[";
    for (UiGraphic* g : engine.scene().findObjectsOfType<UiGraphic>(true)) {
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        const UiRect box = topLeftBox(rt->screenCorners(), screenH);
        const auto* text = dynamic_cast<const Text*>(g);
        // The string starts as a lone bracket, so a length above 1 means an entry is already
        // there. This comes after the skip above, so a graphic without a rectangle leaves no stray
        // comma.
        if (out.size() > 1) out += ",";
        out += "{\"path\":" + jsonQuote(pathOf(g->gameObject())) + ",\"kind\":\"" +
               (text ? "text" : "image") + "\",\"rect\":" + rectJson(box) +
               ",\"drawn\":" + (drawn(*g, box, engine, order, covers) ? "true" : "false");
        // Its place in the drawing order: what lies over what.
        if (auto at = order.find(g); at != order.end())
            out += ",\"order\":" + std::to_string(at->second);
        // Letters' height on screen: the face's size times the canvas's scale.
        if (text)
            out += ",\"fontPx\":" +
                   oneDecimal(static_cast<float>(text->fontSize) * rt->transform().lossyScale().y);
        // Where its letters go, laid out as drawn, and how far they were shrunk to fit.
        if (const Strings* strings = engine.system<Strings>(); text && strings)
            if (auto m = strings->measure(*text)) {
                const Transform& t = rt->transform();
                // The measured box is in the text's own space; the transform applies the position,
                // scale and rotation of the object and its parents, and the depth is dropped.
                auto at = [&](float x, float y) {
                    const Vec3 p = t.transformPoint({x, y, 0});
                    return Vec2{p.x, p.y};
                };
                const UiRect& b = m->box;
                // The scale is written as a percentage because one decimal would be too coarse for
                // a fraction: 0.85 becomes 85.0. These keys are missing when the text could not be
                // measured.
                out +=
                    ",\"textRect\":" +
                    rectJson(topLeftBox({at(b.x, b.y), at(b.x, b.y + b.height),
                                         at(b.x + b.width, b.y + b.height), at(b.x + b.width, b.y)},
                                        screenH)) +
                    ",\"textScale\":" + oneDecimal(m->fit.scale * 100) +
                    ",\"lines\":" + std::to_string(m->fit.lines.size());
            }
        out += "}";
    }
    return out + "]";
}

// The banner strip as drawn, or where the network puts it when nothing draws it (headless).
std::optional<UiRect> bannerBox(Engine& engine) {
    AdNetwork* net = engine.system<AdNetwork>();
    if (!net || !net->bannerOnScreen()) return std::nullopt;
    const float w = static_cast<float>(engine.screenWidth()),
                h = static_cast<float>(engine.screenHeight());
    // The overlay's own rectangle wins only while the banner object exists, has a rectangle and is
    // active; otherwise the strip is worked out below.
    if (AdNetworkOverlay* o = net->overlay(); o && o->banner())
        if (auto* rt = o->banner()->getComponent<RectTransform>();
            rt && o->banner()->activeInHierarchy())
            return topLeftBox(rt->screenCorners(), h);
    const float px = AdNetworkOverlay::bannerPixels(engine.screenHeight(), engine.dpi());
    // A full-width strip along the bottom edge: with a height of 1920 and a banner of 150 pixels
    // it starts at y 1770.
    return UiRect{0, h - px, w, px};
}

}  // namespace

// Climbs from the object to its root, putting each parent's name in front. Siblings with the same
// name get the same path.
std::string pathOf(const GameObject& obj) {
    std::string p = obj.name();
    for (const Transform* t = obj.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

// A button is tried before a toggle, and each only while active and enabled. Once one is found,
// the result of its click() is returned as it is and the log line is not reached.
bool clickPath(Engine& engine, const std::string& path) {
    GameObject* obj = engine.scene().find(path);
    if (obj) {
        if (auto* b = obj->getComponent<Button>(); b && b->isActiveAndEnabled()) return b->click();
        if (auto* t = obj->getComponent<Toggle>(); t && t->isActiveAndEnabled()) return t->click();
    }
    engine.log().info("click: nothing to click at " + path);
    return false;
}

void dumpUi(Engine& engine) {
    // Both arrays stay open while they are filled; the closing brackets are added when they are
    // handed to the trace.
    std::string labels = "[", buttons = "[";
    for (auto* t : engine.scene().findObjectsOfType<Text>()) {
        if (labels.size() > 1) labels += ",";
        labels += "{\"path\":" + jsonQuote(pathOf(t->gameObject())) +
                  ",\"text\":" + jsonQuote(t->text) + "}";
    }
    for (auto* b : engine.scene().findObjectsOfType<Button>()) {
        if (buttons.size() > 1) buttons += ",";
        buttons += "{\"path\":" + jsonQuote(pathOf(b->gameObject())) +
                   ",\"interactable\":" + (b->interactable ? "true" : "false") + "}";
    }
    // Switches are controls as well: a label must keep off them as off a button.
    for (auto* t : engine.scene().findObjectsOfType<Toggle>()) {
        // Toggles share the buttons' array, so this check also covers a scene with toggles but no
        // buttons. The "toggle" key tells them apart.
        if (buttons.size() > 1) buttons += ",";
        buttons += "{\"path\":" + jsonQuote(pathOf(t->gameObject())) +
                   ",\"interactable\":" + (t->interactable ? "true" : "false") +
                   ",\"toggle\":true}";
    }
    const std::string screen = "[" + std::to_string(engine.screenWidth()) + "," +
                               std::to_string(engine.screenHeight()) + "]";
    // The event call is given no time, so the trace's clock is set to the current time and frame
    // first.
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    // Without a banner the key is left out altogether instead of being written as an empty
    // rectangle, so a reader must test for its presence.
    if (std::optional<UiRect> banner = bannerBox(engine))
        engine.trace().event("ui", {{"labels", RawJson{labels + "]"}},
                                    {"buttons", RawJson{buttons + "]"}},
                                    {"graphics", RawJson{graphicsJson(engine)}},
                                    {"screen", RawJson{screen}},
                                    {"banner", RawJson{rectJson(*banner)}}});
    else
        engine.trace().event("ui", {{"labels", RawJson{labels + "]"}},
                                    {"buttons", RawJson{buttons + "]"}},
                                    {"graphics", RawJson{graphicsJson(engine)}},
                                    {"screen", RawJson{screen}}});
}

}  // namespace hewn::app
