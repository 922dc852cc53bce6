// Keyboard keys the game and its tools read, with their names for input files.
#pragma once

#include <optional>
#include <string_view>

namespace hewn {

enum class Key {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Up,
    Down,
    Left,
    Right,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

// "F", "Space", "LeftShift", "Digit1", "F5", "Enter" for Return (case-insensitive); nullopt for
// anything else.
std::optional<Key> keyFromName(std::string_view name);
const char* keyName(Key key);

}  // namespace hewn
