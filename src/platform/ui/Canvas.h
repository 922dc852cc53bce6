// The root of a UI: maps its units onto the screen so that the reference resolution (1080 x 1920)
// fits whatever screen the game runs on, and lists its graphics for drawing and hit tests. A
// root canvas lays its elements out in the screen's safe area (clear of a notch and the home
// indicator); a canvas that keeps above the banner also leaves out the ad banner's strip at the
// safe area's bottom, whether a banner shows or not, so that nothing moves when one comes or
// goes. A stretched graphic straight under a root canvas (a dim, a touch area) still reaches the
// screen's edges on the axes it stretches along (RectTransform).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace hewn {

class UiGraphic;

// One UI element under a screen point. The pointers are valid for the current frame.
struct UiHit {
    GameObject* object = nullptr;
    UiGraphic* graphic = nullptr;
    int sortingOrder = 0;  // of its canvas
    int depth = 0;         // drawing order within the canvas: higher is in front
};

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    // 0 scales with the screen's width, 1 with its height, in between a blend of the two.
    float matchWidthOrHeight = 0.5f;
    int32_t sortingOrder = 0;  // canvases with a higher order draw over lower ones
    bool keepAboveBanner = false;

    static void reflect(FieldTable<Canvas>& t) {
        t.field("referenceResolution", &Canvas::referenceResolution)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .field("sortingOrder", &Canvas::sortingOrder)
            .field("keepAboveBanner", &Canvas::keepAboveBanner);
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Screen pixels per canvas unit.
    float scaleFactor() const { return scale_; }
    // The safe area (less the banner's strip when kept above it) in canvas units, around the
    // canvas's centre.
    UiRect rect() const;
    // The same area in screen pixels.
    UiRect screenRect() const;
    // The whole screen in canvas units (the same as rect() on a screen without insets): what a
    // stretched graphic straight under the canvas covers.
    UiRect wholeRect() const;
    // Whether the safe area is smaller than the screen (a root canvas on a screen with insets).
    bool inset() const;
    // Screen pixels kept free at the bottom.
    float bottomInset() const;
    // Fits the canvas to the engine's screen. When the screen changed since the last fit, the
    // elements under it are laid out again; returns whether it did.
    bool fit();

    // The active graphics under this canvas in drawing order (parents first, later siblings
    // over earlier ones).
    void collectGraphics(std::vector<UiGraphic*>& out) const;
    // Every graphic under the point that answers hit tests, topmost first, appended to out.
    void raycast(Vec2 screen, std::vector<UiHit>& out) const;

  private:
    void place();
    float scale_ = 1;
    UiRect area_{};
    int screenW_ = 0, screenH_ = 0;
};

}  // namespace hewn
