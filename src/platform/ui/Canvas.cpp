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
    if (w <= 0 || h <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
    float lw = std::log2(static_cast<float>(w) / ref.x);
    float lh = std::log2(static_cast<float>(h) / ref.y);
    return std::exp2(lerpf(lw, lh, clamp01(match)));
}

void relayout(Transform& t) {
    for (Transform* c : t.children()) {
        if (auto* r = c->gameObject().getComponent<RectTransform>()) r->layout();
        relayout(*c);
    }
}

void collect(const GameObject& o, std::vector<UiGraphic*>& out) {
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
    if (!keepAboveBanner || transform().parent()) return 0;
    const Engine& e = engine();
    // Never more than half the screen, however small the window.
    return std::min(AdNetworkOverlay::bannerPixels(e.screenHeight(), e.dpi()),
                    static_cast<float>(e.screenHeight()) / 2);
}

UiRect Canvas::screenRect() const {
    const Engine& e = engine();
    const float inset = bottomInset();
    return {0, inset, static_cast<float>(e.screenWidth()),
            static_cast<float>(e.screenHeight()) - inset};
}

UiRect Canvas::rect() const {
    const UiRect area = screenRect();
    const float s = scaleFor(static_cast<int>(area.width), static_cast<int>(area.height),
                             referenceResolution, matchWidthOrHeight);
    const float w = area.width / s, h = area.height / s;
    return {-w / 2, -h / 2, w, h};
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
        area.y == inset_)
        return false;
    inset_ = area.y;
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
    for (size_t i = graphics.size(); i-- > 0;) {
        UiGraphic* g = graphics[i];
        if (g->hitBy(screen))
            out.push_back({&g->gameObject(), g, sortingOrder, static_cast<int>(i)});
    }
}

}  // namespace hewn
