// Gamepad button and axis names.
#include "platform/input/InputPad.h"

#include <array>
#include <cctype>

namespace hewn {
namespace {

// Maps gamepad button and axis names to their enum values and back. Each table keeps the order of
// its enum, so a position found in the table is the value itself, and both lookups share one
// template search. Table names must be lower case, since only the name looked up is folded.
constexpr std::array<const char*, kPadButtonCount> kButtons{
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
};
constexpr std::array<const char*, kPadAxisCount> kAxes{
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

// Not symmetric: b is compared as it stands, so "DpUp" matches "dpup" but not the other way round.
bool padNameIs(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

template <class E, size_t N>
std::optional<E> findPadName(const std::array<const char*, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (padNameIs(name, names[i])) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::optional<PadButton> padButtonFromName(std::string_view name) {
    return findPadName<PadButton>(kButtons, name);
}
const char* padButtonName(PadButton b) {
    // A negative value becomes a huge size_t, so one comparison covers both ends of the range.
    auto i = static_cast<size_t>(b);
    return i < kButtons.size() ? kButtons[i] : "?";
}
std::optional<PadAxis> padAxisFromName(std::string_view name) {
    return findPadName<PadAxis>(kAxes, name);
}
const char* padAxisName(PadAxis a) {
    auto i = static_cast<size_t>(a);
    return i < kAxes.size() ? kAxes[i] : "?";
}

}  // namespace hewn
