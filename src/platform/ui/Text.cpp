// Text labels: the alignment by name, and the text of a keyed label in the player's language.
#include "platform/ui/Text.h"

#include <array>
#include <cctype>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Strings.h"
#include "platform/ui/UiSelectable.h"

namespace hewn {

// A name's index in kNames is cast straight to TextAnchor, so the list must keep the enum's order:
// "lowerleft" is entry 6, LowerLeft. An unknown name leaves `out` untouched.
bool Text::parseAlignment(std::string_view name, TextAnchor& out) {
    static constexpr std::array<const char*, 9> kNames{"upperleft",  "uppercenter",  "upperright",
                                                       "middleleft", "middlecenter", "middleright",
                                                       "lowerleft",  "lowercenter",  "lowerright"};
    std::string n;
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < kNames.size(); ++i)
        if (n == kNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

void Text::awake() {
    if (!parseAlignment(alignmentName_, alignment_)) {
        engine().log().error(UiSelectable::pathOf(gameObject()) +
                             ": component Text: field 'alignment': '" + alignmentName_ +
                             "' is not upperLeft ... lowerRight");
        alignment_ = TextAnchor::MiddleCenter;
    }
    if (!key.empty()) relabel();
}

// The English pattern is filled in first, so the label reads properly even when relabel() finds no
// Strings system or no pattern for the key.
void Text::say(std::string_view k, std::string_view english, std::string value) {
    key = std::string(k);
    arg = std::move(value);
    text = Strings::format(english, arg);
    relabel();
}

// Formats from the table's pattern, not from `text`, whose "{n}" is already replaced, so it can
// run again at each language change. An empty pattern leaves `text` alone.
void Text::relabel() {
    if (key.empty()) return;
    if (const Strings* s = engine().system<Strings>())
        if (std::string pattern = s->text(key, ""); !pattern.empty())
            text = Strings::format(pattern, arg);
}

}  // namespace hewn
