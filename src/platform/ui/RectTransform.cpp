// UI rectangles: sizes from anchors, placement, and the screen-to-rectangle mapping.
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiGraphic.h"

namespace hewn {

UiRect RectTransform::rectOf(const GameObject& o) {
    if (const Canvas* c = o.getComponent<Canvas>()) return c->rect();
    if (const RectTransform* r = o.getComponent<RectTransform>()) return r->rect();
    return {};
}

namespace {

// The canvas this transform lies straight under, when it is a root canvas with a safe area
// smaller than the screen.
const Canvas* insetCanvas(const Transform* t) {
    if (!t || t->parent()) return nullptr;
    const Canvas* c = t->gameObject().getComponent<Canvas>();
    return c && c->inset() ? c : nullptr;
}

UiRect mixAxes(const UiRect& safe, const UiRect& whole, std::array<bool, 2> bleed) {
    UiRect r = safe;
    if (bleed[0]) r.x = whole.x, r.width = whole.width;
    if (bleed[1]) r.y = whole.y, r.height = whole.height;
    return r;
}

}  // namespace

std::array<bool, 2> RectTransform::bleeds() const {
    if (!insetCanvas(transform().parent())) return {false, false};
    const bool x = anchorMin.x <= 0 && anchorMax.x >= 1, y = anchorMin.y <= 0 && anchorMax.y >= 1;
    if ((!x && !y) || !gameObject().getComponent<UiGraphic>()) return {false, false};
    return {x, y};
}

UiRect RectTransform::parentRect() const {
    const Transform* p = transform().parent();
    if (!p) return {};
    if (const Canvas* c = insetCanvas(p)) return mixAxes(c->rect(), c->wholeRect(), bleeds());
    if (const Canvas* c = p->parent() ? insetCanvas(p->parent()) : nullptr)
        if (const auto* pr = p->gameObject().getComponent<RectTransform>()) {
            const UiRect r = pr->rect();
            const auto bleed = pr->bleeds();
            if (!bleed[0] && !bleed[1]) return r;
            // Inside a graphic that reaches the edges: the safe area again, in its units.
            const UiRect safe = c->rect();
            const Vec3 at = p->localPosition();
            return mixAxes(r, {safe.x - at.x, safe.y - at.y, safe.width, safe.height}, bleed);
        }
    return rectOf(p->gameObject());
}

UiRect RectTransform::rect() const {
    if (const Canvas* c = gameObject().getComponent<Canvas>()) return c->rect();
    UiRect p = parentRect();
    Vec2 size{(anchorMax.x - anchorMin.x) * p.width + sizeDelta.x,
              (anchorMax.y - anchorMin.y) * p.height + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference(const UiRect& p) const {
    Vec2 lo{p.x + p.width * anchorMin.x, p.y + p.height * anchorMin.y};
    Vec2 hi{p.x + p.width * anchorMax.x, p.y + p.height * anchorMax.y};
    return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

Vec2 RectTransform::anchoredPosition() const {
    if (!placed_) return startPosition_;
    Vec3 lp = transform().localPosition();
    Vec2 ref = anchorReference(parentRect());
    return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    if (!placed_) {
        startPosition_ = p;
        return;
    }
    Vec2 ref = anchorReference(parentRect());
    Vec3 lp = transform().localPosition();
    transform().setLocalPosition({ref.x + p.x, ref.y + p.y, lp.z});
    // Placed against today's anchors: a later relayout moves it by their change from here, not
    // from where anchors set after placing (built in code) stood.
    lastParent_ = transform().parent();
    lastReference_ = ref;
}

void RectTransform::layout() {
    if (gameObject().getComponent<Canvas>()) return;  // the canvas places itself
    Vec2 ref = anchorReference(parentRect());
    const Transform* parent = transform().parent();
    Vec3 lp = transform().localPosition();
    Vec3 was = lp;
    if (!placed_) {
        lp.x = ref.x + startPosition_.x;
        lp.y = ref.y + startPosition_.y;
        placed_ = true;
    } else if (parent == lastParent_) {
        lp.x += ref.x - lastReference_.x;
        lp.y += ref.y - lastReference_.y;
    }
    lastParent_ = parent;
    lastReference_ = ref;
    if (!(lp == was)) transform().setLocalPosition(lp);
}

std::array<Vec2, 4> RectTransform::screenCorners() const {
    UiRect r = rect();
    std::array<Vec2, 4> local{Vec2{r.x, r.y}, Vec2{r.x, r.y + r.height},
                              Vec2{r.x + r.width, r.y + r.height}, Vec2{r.x + r.width, r.y}};
    std::array<Vec2, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        Vec3 w = transform().transformPoint({local[i].x, local[i].y, 0});
        out[i] = {w.x, w.y};
    }
    return out;
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return screenPointToLocal(screen, local) && rect().contains(local);
}

bool RectTransform::screenPointToLocal(const Transform& t, Vec2 screen, Vec2& local) {
    // The screen ray runs along world z; meet it with the element's plane (local z = 0).
    Vec3 a = t.inverseTransformPoint({screen.x, screen.y, 0});
    Vec3 b = t.inverseTransformPoint({screen.x, screen.y, 1});
    Vec3 d = b - a;
    if (std::fabs(d.z) < 1e-9f) return false;
    float s = -a.z / d.z;
    Vec2 p{a.x + d.x * s, a.y + d.y * s};
    if (!finite(p)) return false;
    // A flattened axis maps every screen point onto one line: nothing is really under it.
    Vec3 ls = t.lossyScale();
    if (std::fabs(ls.x) < 1e-8f || std::fabs(ls.y) < 1e-8f) return false;
    local = p;
    return true;
}

}  // namespace hewn
