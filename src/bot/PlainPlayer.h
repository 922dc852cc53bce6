// The plain player: walks to the nearest standing tree, waits beside it while it is cut,
// gathers the logs it dropped and carries a fixed stack home. Its habits (how late it reacts,
// how far off its drags go, how big a stack it carries) are what the first-time player changes.
#pragma once

#include <deque>

#include "bot/PlayerModel.h"
#include "platform/core/Ref.h"

namespace hewn::app {

class PlainPlayer : public PlayerModel {
  public:
    struct Habits {
        double reactionSeconds = 0;         // what the finger does lags what the eye saw by this
        float aimError = 0;                 // radians a drag may point off its target at first
        double aimSettleSeconds = 1;        // the aim error shrinks to a third over this much play
        int stackLow = 10, stackHigh = 11;  // logs carried home, from low up to high excluded
    };
    PlainPlayer() = default;
    explicit PlainPlayer(Habits habits) : habits_(habits) {}
    void reset() override;
    void steer(Engine& engine, PlayerMovement& player, Finger& finger) override;

  protected:
    // Starts the routine's clock at the first steered frame.
    void begin(Engine& engine);
    // The time of the match since the start tap.
    double playTime(Engine& engine) const;
    // What the player wants this frame: a drag toward `dir`, or the finger up.
    void want(Engine& engine, PlayerMovement& player, Finger& finger, std::optional<Vec2> dir);
    // Plays one frame of the routine: tree, wait, gather, home.
    void work(Engine& engine, PlayerMovement& player, Finger& finger);

  private:
    enum class Goal { Tree, Wait, Gather, Home };
    struct Action {
        double at;
        std::optional<Vec2> dir;
    };
    void newStack(Engine& engine);
    Vec2 aimed(Engine& engine, Vec2 dir);

    Habits habits_;
    Goal goal_ = Goal::Tree;
    Ref<Attackorb> tree_;
    Vec3 treeAt_;
    int stack_ = 10;
    double waitingSince_ = -1;
    double started_ = -1;
    std::deque<Action> pending_;
    float aimOffset_ = 0, aimTarget_ = 0;
    double aimDrawn_ = -1;
    Vec3 lastPos_;
    double stuckSince_ = -1, escapeUntil_ = -1;
    Vec2 escapeDir_;
};

}  // namespace hewn::app
