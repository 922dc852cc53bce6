// A UI text label: white with a dark outline by default, sized in canvas units.
#pragma once

#include <string>

#include "platform/ui/UiGraphic.h"

namespace hewn {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public UiGraphic {
  public:
    std::string text;
    int32_t fontSize = 48;
    std::string font;  // a font file under assets/fonts; "" is the game's face
    Color outlineColor{0.1f, 0.1f, 0.15f, 0.85f};
    float outlineWidth = 3;  // canvas units; 0 draws none

    static void reflect(FieldTable<Text>& t) {
        reflectGraphic(t);
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("font", &Text::font)
            .field("alignment", &Text::alignmentName_)
            .field("outlineColor", &Text::outlineColor)
            .field("outlineWidth", &Text::outlineWidth);
    }
    void awake() override;

    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    // "upperLeft" ... "lowerRight", as TextAnchor spells them (case-insensitive).
    static bool parseAlignment(std::string_view name, TextAnchor& out);

  private:
    std::string alignmentName_ = "middleCenter";
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
};

}  // namespace hewn
