// Key names.
#include "platform/input/InputKey.h"

#include <array>
#include <cctype>

namespace hewn {
namespace {

// Turns key names into Key values and back through one table. The table follows the order of the
// Key enumerators, so an index casts straight to a key and a new key needs its name at the same
// place in both. Both functions lean on every slot being filled: a short list would leave null
// pointers at its end, which lookup cannot turn into a string_view.
constexpr std::array<const char*, kKeyCount> kNames{
    "A",         "B",         "C",          "D",           "E",
    "F",         "G",         "H",          "I",           "J",
    "K",         "L",         "M",          "N",           "O",
    "P",         "Q",         "R",          "S",           "T",
    "U",         "V",         "W",          "X",           "Y",
    "Z",         "Digit0",    "Digit1",     "Digit2",      "Digit3",
    "Digit4",    "Digit5",    "Digit6",     "Digit7",      "Digit8",
    "Digit9",    "Space",     "Return",     "Escape",      "Tab",
    "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",   "RightAlt",  "Up",         "Down",        "Left",
    "Right",     "F1",        "F2",         "F3",          "F4",
    "F5",        "F6",        "F7",         "F8",          "F9",
    "F10",       "F11",       "F12",
};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    if (sameName(name, "Enter")) return Key::Return;  // what the key is labelled
    for (int i = 0; i < kKeyCount; ++i)
        if (sameName(name, kNames[static_cast<size_t>(i)])) return static_cast<Key>(i);
    return std::nullopt;
}

// Key::Count and values outside the enum give "?". Return comes back as "Return", even when it was
// read as "Enter".
const char* keyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kNames[static_cast<size_t>(i)] : "?";
}

}  // namespace hewn
