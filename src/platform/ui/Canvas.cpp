// Canvases: fitting the reference resolution to the screen, and walking their graphics.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/AdNetworkOverlay.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiSystem.h"

namespace hewn {
namespace {

// Blends the width and height ratios in log space, so that half way between a screen twice as
// wide and one twice as tall scales by 1.
float scaleFor(int w, int h, Vec2 ref, float match) {
    // An empty screen or reference has no usable logarithm, and rect() divides by the result, so
    // the scale falls back to 1.
    if (w <= 0 || h <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
    // A 2160 x 1920 screen with a 1080 x 1920 reference gives 1 and 0; at match 0.5 the scale is 2
    // to the power 0.5, about 1.41.
    float lw = std::log2(static_cast<float>(w) / ref.x);
    float lh = std::log2(static_cast<float>(h) / ref.y);
    return std::exp2(lerpf(lw, lh, clamp01(match)));
}

// Lays out each parent before its children, whose rectangles build on it. Objects without a
// RectTransform are still walked through.
void relayout(Transform& t) {
    for (Transform* c : t.children()) {
        if (auto* r = c->gameObject().getComponent<RectTransform>()) r->layout();
        relayout(*c);
    }
}

void collect(const GameObject& o, std::vector<UiGraphic*>& out) {
    // An inactive object hides its whole subtree, while a disabled graphic below drops out alone.
    if (!o.activeInHierarchy() || o.destroyed()) return;
    for (UiGraphic* g : o.getComponents<UiGraphic>())
        if (g->isActiveAndEnabled()) out.push_back(g);
    for (Transform* c : o.transform().children()) collect(c->gameObject(), out);
}

}  // namespace

void Canvas::awake() {
    fit();
}

void Canvas::onEnable() {
    if (transform().parent()) return;  // a canvas inside another is drawn by the outer one
    if (UiSystem* ui = engine().system<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = engine().system<UiSystem>()) ui->removeCanvas(*this);
}

float Canvas::bottomInset() const {
    if (transform().parent()) return 0;
    const Engine& e = engine();
    const float safe = std::clamp(e.safeInsets().bottom, 0.0f, e.screenHeight() / 2.0f);
    if (!keepAboveBanner) return safe;
    // The banner sits on the safe area's bottom; never more than half the screen, however small
    // the window.
    return safe + std::min(AdNetworkOverlay::bannerPixels(e.screenHeight(), e.dpi()),
                           static_cast<float>(e.screenHeight()) / 2);
}

bool Canvas::inset() const {
    if (transform().parent()) return false;
    const ScreenInsets& i = engine().safeInsets();
    return i.left > 0 || i.right > 0 || i.top > 0 || i.bottom > 0;
}

UiRect Canvas::screenRect() const {
    const Engine& e = engine();
    const auto w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
    const float bottom = bottomInset();
    if (!inset()) return {0, bottom, w, h - bottom};
    // Each side's inset within half the screen, so that the area never turns inside out.
    const ScreenInsets& i = e.safeInsets();
    const float left = std::clamp(i.left, 0.0f, w / 2), right = std::clamp(i.right, 0.0f, w / 2);
    const float top = std::clamp(i.top, 0.0f, h / 2);
    return {left, bottom, std::max(w - left - right, 1.0f), std::max(h - bottom - top, 1.0f)};
}

UiRect Canvas::rect() const {
    const UiRect area = screenRect();
    const float s = scaleFor(static_cast<int>(area.width), static_cast<int>(area.height),
                             referenceResolution, matchWidthOrHeight);
    const float w = area.width / s, h = area.height / s;
    return {-w / 2, -h / 2, w, h};
}

UiRect Canvas::wholeRect() const {
    if (!inset()) return rect();
    const Engine& e = engine();
    const UiRect area = screenRect();
    const float s = scaleFor(static_cast<int>(area.width), static_cast<int>(area.height),
                             referenceResolution, matchWidthOrHeight);
    const Vec2 c = area.center();
    // Under the banner too: the overlay's canvas draws the banner over it.
    return {-c.x / s, -c.y / s, static_cast<float>(e.screenWidth()) / s,
            static_cast<float>(e.screenHeight()) / s};
}

void Canvas::place() {
    if (transform().parent()) return;
    const UiRect area = screenRect();
    transform().setLocalRotation(Quat::identity());
    transform().setLocalPosition({area.center().x, area.center().y, 0});
    transform().setLocalScale({scale_, scale_, 1});
}

bool Canvas::fit() {
    const Engine& e = engine();
    const UiRect area = screenRect();
    float s = scaleFor(static_cast<int>(area.width), static_cast<int>(area.height),
                       referenceResolution, matchWidthOrHeight);
    if (screenW_ == e.screenWidth() && screenH_ == e.screenHeight() && s == scale_ &&
        area.x == area_.x && area.y == area_.y && area.width == area_.width &&
        area.height == area_.height)
        return false;
    area_ = area;
    screenW_ = e.screenWidth();
    screenH_ = e.screenHeight();
    scale_ = s;
    place();
    relayout(transform());
    return true;
}

void Canvas::collectGraphics(std::vector<UiGraphic*>& out) const {
    collect(gameObject(), out);
}

void Canvas::raycast(Vec2 screen, std::vector<UiHit>& out) const {
    std::vector<UiGraphic*> graphics;
    collectGraphics(graphics);
    // Walks the drawing order backwards to put the topmost first; the index doubles as the depth.
    for (size_t i = graphics.size(); i-- > 0;) {
        UiGraphic* g = graphics[i];
        if (g->hitBy(screen))
            out.push_back({&g->gameObject(), g, sortingOrder, static_cast<int>(i)});
    }
}

}  // namespace hewn
