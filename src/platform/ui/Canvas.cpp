// Canvases: fitting the reference resolution to the screen, and walking their graphics.
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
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

UiRect Canvas::rect() const {
    const Engine& e = engine();
    // Worked out from the engine's current screen and not from scale_, so it is right even before
    // the next fit().
    float s = scaleFor(e.screenWidth(), e.screenHeight(), referenceResolution, matchWidthOrHeight);
    float w = static_cast<float>(e.screenWidth()) / s, h = static_cast<float>(e.screenHeight()) / s;
    return {-w / 2, -h / 2, w, h};
}

void Canvas::place() {
    if (transform().parent()) return;
    transform().setLocalRotation(Quat::identity());
    transform().setLocalPosition(
        {static_cast<float>(screenW_) / 2, static_cast<float>(screenH_) / 2, 0});
    transform().setLocalScale({scale_, scale_, 1});
}

bool Canvas::fit() {
    const Engine& e = engine();
    float s = scaleFor(e.screenWidth(), e.screenHeight(), referenceResolution, matchWidthOrHeight);
    // Comparing the scale too catches a changed reference resolution or match on the same screen.
    if (screenW_ == e.screenWidth() && screenH_ == e.screenHeight() && s == scale_) return false;
    screenW_ = e.screenWidth();
    screenH_ = e.screenHeight();
    scale_ = s;
    // Reads the size and scale stored just above, so it has to follow them.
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
