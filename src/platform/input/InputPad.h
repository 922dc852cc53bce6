// Gamepad buttons and axes the game reads, named as SDL's game-controller layer names them, so
// that input files and mapping strings read alike.
#pragma once

#include <optional>
#include <string_view>

namespace hewn {

enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpUp,
    DpDown,
    DpLeft,
    DpRight,
    Misc1,
    Paddle1,
    Paddle2,
    Paddle3,
    Paddle4,
    Touchpad,
    Count
};
constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

// "a", "start", "dpup", "leftshoulder" ...; nullopt for anything else (case-insensitive).
std::optional<PadButton> padButtonFromName(std::string_view name);
const char* padButtonName(PadButton b);
// "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger".
std::optional<PadAxis> padAxisFromName(std::string_view name);
const char* padAxisName(PadAxis a);

}  // namespace hewn
