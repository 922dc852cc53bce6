// The rectangle of a UI element: anchors in its parent's rectangle, a pivot and a size. UI
// objects keep their place in their Transform like any object; their world positions are screen
// pixels (a canvas maps its units onto the screen). When the object first becomes active its
// local x and y are set from the anchored position; after that the anchored position is kept
// whenever the parent's rectangle changes size (a new screen shape), and code may move the
// Transform freely. Straight under a root canvas, an element lies in the screen's safe area,
// except that a graphic stretched along an axis (a dim, a touch area) reaches the screen's edges
// along it; what lies in such a graphic lies in the safe area again.
#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace hewn {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // the lower-left corner and the size
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // Edges included.
    bool contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
};

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};  // the size, less what the anchors already stretch it by

    static void reflect(FieldTable<RectTransform>& t) {
        t.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("sizeDelta", &RectTransform::sizeDelta)
            .field("anchoredPosition", &RectTransform::startPosition_);
    }
    void awake() override { layout(); }

    // The rectangle in this element's own units, around its pivot (the local origin).
    UiRect rect() const;
    // The pivot's offset from where the anchors put it.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    // Places the element on its first call; later calls keep the anchored position when the
    // parent's rectangle has moved or changed size.
    void layout();

    // Corners in screen pixels: lower left, upper left, upper right, lower right.
    std::array<Vec2, 4> screenCorners() const;
    bool containsScreenPoint(Vec2 screen) const;
    // The point of this rectangle's plane under a screen point, in its local units; false when
    // the plane is seen edge-on or squashed flat.
    bool screenPointToLocal(Vec2 screen, Vec2& local) const {
        return screenPointToLocal(transform(), screen, local);
    }
    static bool screenPointToLocal(const Transform& t, Vec2 screen, Vec2& local);
    static bool screenPointToLocalPointInRectangle(const RectTransform& r, Vec2 screen,
                                                   Vec2& local) {
        return r.screenPointToLocal(screen, local);
    }
    // The rectangle of any UI object in its own units: a canvas's, a RectTransform's, or an
    // empty one at the origin for a plain object.
    static UiRect rectOf(const GameObject& o);

  private:
    Vec2 anchorReference(const UiRect& parent) const;
    UiRect parentRect() const;
    // Whether this element reaches past its root canvas's safe area along x, y.
    std::array<bool, 2> bleeds() const;

    Vec2 startPosition_{};
    Vec2 lastReference_{};
    const Transform* lastParent_ = nullptr;
    bool placed_ = false;
};

}  // namespace hewn
