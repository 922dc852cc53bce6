// The owners' names over their houses: one plate per scoreboard row, in the row's colour, kept
// over the `Sign` anchor of that competitor's house wherever the camera puts it.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"  // complete type for the field table

namespace hewn {

class Newhouse;

// A plate in an owner's colour and the label colour that reads on it.
struct PlateLook {
    Color plate;
    Color text;
};

// Contrast of two colours by their relative luminance (alpha ignored), 1 to 21.
float contrastRatio(Color a, Color b);
// Dark text where it reads at 4.5:1 on the owner's colour, else white, on the colour darkened
// as little as it takes: the hue stays, so the six colours stay apart.
PlateLook plateLook(Color owner);

class HouseSigns : public Component {
  public:
    std::vector<Ref<RectTransform>> plates;  // row order; each has a Text below it
    // The HUD: a sign that would overlap one of these (while it shows) is hidden, not drawn
    // under it.
    std::vector<Ref<RectTransform>> keepClear;

    static void reflect(FieldTable<HouseSigns>& t) {
        t.field("plates", &HouseSigns::plates).field("keepClear", &HouseSigns::keepClear);
    }

    void lateUpdate() override;

  private:
    struct Shown;
    bool underHud(const RectTransform& plate, Shown& was, Vec3 at) const;
    // The keepClear rectangles on screen, once a frame, each worked out again only when it moves
    // or the screen changes size: a rectangle's corners walk its parents.
    void refreshHud();
    struct HudBox {
        bool shown = false;
        unsigned version = 0;
        int width = -1, height = -1;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<HudBox> hud_;
    // What a plate showed last: its look is worked out again only when its owner's colour
    // changes (a light colour takes dozens of contrast tests), its anchor when the house does.
    struct Shown {
        const Newhouse* house = nullptr;
        Ref<Transform> anchor;
        Color owner{-1, -1, -1, -1};
        PlateLook look;
        // Half the plate's size on screen, which changes with the screen's only.
        int screenWidth = -1, screenHeight = -1;
        float halfWidth = 0, halfHeight = 0;
    };
    std::vector<Shown> shown_;
};

}  // namespace hewn
