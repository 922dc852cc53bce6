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
    // A key of the string tables: the label shows its text in the player's language, with `arg`
    // (a number, a name) in place of "{n}". "" keeps `text` as it is.
    std::string key;
    std::string arg;
    Color outlineColor{0.1f, 0.1f, 0.15f, 0.85f};
    float outlineWidth = 3;  // canvas units; 0 draws none

    static void reflect(FieldTable<Text>& t) {
        reflectGraphic(t);
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("font", &Text::font)
            .field("key", &Text::key)
            .field("arg", &Text::arg)
            .field("alignment", &Text::alignmentName_)
            .field("outlineColor", &Text::outlineColor)
            .field("outlineWidth", &Text::outlineWidth);
    }
    void awake() override;

    // Shows the key's text in the player's language with `value` for "{n}": `english` (the
    // same pattern) where the game runs without its tables.
    void say(std::string_view key, std::string_view english, std::string value = "");
    // Takes the key's text again (the language changed).
    void relabel();

    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    // "upperLeft" ... "lowerRight", as TextAnchor spells them (case-insensitive).
    static bool parseAlignment(std::string_view name, TextAnchor& out);

  private:
    std::string alignmentName_ = "middleCenter";
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
};

}  // namespace hewn
