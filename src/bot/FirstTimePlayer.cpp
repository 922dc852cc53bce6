// FirstTimePlayer: wandering first, then the plain routine with late, loose drags.
#include "bot/FirstTimePlayer.h"

#include "characters/PlayerMovement.h"
#include "platform/core/Engine.h"

namespace hewn::app {

namespace {
PlainPlayer::Habits firstTimeHabits() {
    PlainPlayer::Habits h;
    h.reactionSeconds = 0.35;
    h.aimError = 0.6f;  // about 35 degrees off at first
    h.aimSettleSeconds = 40;
    h.stackLow = 16;
    h.stackHigh = 22;
    return h;
}
constexpr double kLegSeconds = 2.5;  // one stretch of wandering toward one spot
}  // namespace

FirstTimePlayer::FirstTimePlayer() : PlainPlayer(firstTimeHabits()) {}

void FirstTimePlayer::reset() {
    PlainPlayer::reset();
    wanderSeconds_ = -1;
    legSince_ = -1;
}

void FirstTimePlayer::steer(Engine& engine, PlayerMovement& player, Finger& finger) {
    if (wanderSeconds_ < 0) wanderSeconds_ = engine.random().range(6.0f, 12.0f);
    begin(engine);
    if (playTime(engine) >= wanderSeconds_) {
        work(engine, player, finger);
        return;
    }
    // Looking round the field before the game makes sense: a walk to a spot, then another.
    const double now = engine.time().time;
    if (legSince_ < 0 || now - legSince_ > kLegSeconds) {
        wanderTo_ = {engine.random().range(-8.0f, 8.0f), 0, engine.random().range(-2.0f, 16.0f)};
        legSince_ = now;
    }
    const Vec3 to = wanderTo_ - player.transform().position();
    want(engine, player, finger, Vec2{to.x, to.z});
}

}  // namespace hewn::app
