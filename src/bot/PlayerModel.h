// A way of playing the player's side of a match, for `--autoplay --player MODEL` and the
// balance report: the bot, a plain scripted player and a first-time player. Every model acts
// only through the finger.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace hewn {
class Engine;
class PlayerMovement;
class Attackorb;
namespace characters {
class Log;
}
}  // namespace hewn

namespace hewn::app {

// A held direction that makes no headway for this long is given up for another, for a while:
// how every model walks round what blocks it.
inline constexpr double kStuckSeconds = 1.2;
inline constexpr double kEscapeSeconds = 0.6;

// A position on the ground plane.
inline Vec2 flat(Vec3 v) {
    return {v.x, v.z};
}

class Finger;

enum class PlayerModelKind { Bot, Plain, FirstTime };

// "bot", "plain", "first-time"; nothing for any other name.
std::optional<PlayerModelKind> playerModelNamed(std::string_view name);
const char* playerModelName(PlayerModelKind kind);
// The names, as the usage lists them: "bot|plain|first-time".
const char* playerModelNames();

class PlayerModel {
  public:
    virtual ~PlayerModel() = default;
    virtual void reset() = 0;
    // One frame of a running match, the player standing.
    virtual void steer(Engine& engine, PlayerMovement& player, Finger& finger) = 0;
};

// The scripted models; the bot (Autoplay's own play) has none.
std::unique_ptr<PlayerModel> makePlayerModel(PlayerModelKind kind);

// What a player sees on the field: the nearest tree still standing that nobody else is cutting,
// and the nearest loose log within `within` metres of `around`.
Attackorb* nearestFreeTree(Engine& engine, const PlayerMovement& player, Vec3 from);
characters::Log* nearestLooseLog(Engine& engine, Vec3 around, float within);

}  // namespace hewn::app
