// The autoplay bot: plays the player's side of a match by pressing, dragging and releasing the
// pointer as a finger would, and leaves the end panel and closes a full-screen ad the way a
// player would.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/Finger.h"
#include "bot/PlayerModel.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {
class AiPlayer;
class Engine;
class GameObject;
class PlayerMovement;
namespace characters {
class Log;
}
}  // namespace hewn

namespace hewn::app {

class Autoplay : public EngineSystem {
  public:
    explicit Autoplay(bool steer, PlayerModelKind model = PlayerModelKind::Bot)
        : steer_(steer), model_(makePlayerModel(model)) {}
    // Runs before input latches, so what it injects counts this frame.
    int order() const override { return -150; }
    void beginFrame(Engine& engine) override;
    void sceneLoaded(Engine&) override { reset(); }
    void setDevice(BotDevice d) { finger_.setDevice(d); }

  private:
    enum class Goal { None, Tree, Log, House };
    void reset();
    void steerMatch(Engine& engine, PlayerMovement& player);
    std::optional<Vec3> chooseTarget(Engine& engine, PlayerMovement& player);
    std::vector<characters::Log*> logs_;  // kept for its capacity
    std::vector<AiPlayer*> rivals_;       // likewise
    void traceRivals(Engine& engine);
    void hold(Engine& engine, Vec2 dir) { finger_.hold(engine, dir); }
    void release(Engine& engine) { finger_.release(engine); }
    // A full-screen ad up: true while it has the bot's attention, tapping its Close once it
    // takes presses.
    bool closeAd(Engine& engine);

    bool steer_;
    std::unique_ptr<PlayerModel> model_;  // none: the bot's own play
    Finger finger_;
    Goal goal_ = Goal::None;
    int carryTarget_ = 10;
    Vec3 lastPos_;
    double stuckSince_ = -1;
    double escapeUntil_ = -1;
    Vec2 escapeDir_;
    Ref<GameObject> adClose_;  // the full-screen ad's Close button
    int closableFrames_ = 0;   // frames the shown ad's Close has taken presses
    bool onClose_ = false;     // the finger is down on it
};

}  // namespace hewn::app
