// A UI image: a coloured rectangle or named picture that can be partly filled, left to right
// (or the reverse), bottom to top, or round like a clock dial.
#pragma once

#include <string>

#include "platform/ui/UiGraphic.h"

namespace hewn {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public UiGraphic {
  public:
    // A picture the renderer knows by name ("" draws the plain rectangle).
    std::string sprite;
    float fillAmount = 1;  // 0..1, used with a fill method
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
    // the top. Radial: the start direction, 0 down, 1 right, 2 up, 3 left.
    int32_t fillOrigin = 0;
    bool fillClockwise = true;  // radial only

    static void reflect(FieldTable<Image>& t) {
        reflectGraphic(t);
        t.field("sprite", &Image::sprite)
            .field("fillMethod", &Image::fillMethodName_)
            .field("fillAmount", &Image::fillAmount)
            .field("fillOrigin", &Image::fillOrigin)
            .field("fillClockwise", &Image::fillClockwise);
    }
    void awake() override;

    FillMethod fillMethod() const { return fill_; }
    void setFillMethod(FillMethod m) { fill_ = m; }
    void setFillAmount(float f) { fillAmount = clamp01(f); }
    // Whether the fill covers this point, in the image's local units.
    bool filledAt(Vec2 local) const;

    // "none", "horizontal", "vertical", "radial" (or "radial360").
    static bool parseFillMethod(std::string_view name, FillMethod& out);

  private:
    std::string fillMethodName_ = "none";
    FillMethod fill_ = FillMethod::None;
};

}  // namespace hewn
