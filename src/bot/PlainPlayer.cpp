// PlainPlayer: the routine a person settles into, played through the finger with its habits.
#include "bot/PlainPlayer.h"

#include <cmath>

#include "bot/Finger.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"
#include "platform/core/Engine.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"

namespace hewn::app {

namespace {
// Each steered frame runs through steer, which starts the clock once, then work, which turns the
// current goal into a direction, then want, which queues it and plays what was wanted a reaction
// time ago. The goals go round from Tree to Wait to Gather and back, with Home cutting in once the
// stack is big enough. A goal changed inside the switch leaves the direction empty for that frame,
// so a finger lift is queued. The clocks use -1 for not running.
constexpr float kHomeReach = 1.2f;    // standing this close to the house delivers
constexpr float kGatherReach = 5.0f;  // logs this close to the felled tree are its logs
constexpr double kStepCloserSeconds = 0.5;
constexpr double kAimRedrawSeconds = 0.6;
constexpr double kGatherSeconds = 8;

}  // namespace

void PlainPlayer::reset() {
    goal_ = Goal::Tree;
    tree_ = {};
    waitingSince_ = -1;
    // A negative start makes the next begin set the clock and draw a stack, so stack_ is not
    // touched here.
    started_ = -1;
    pending_.clear();
    aimOffset_ = aimTarget_ = 0;
    aimDrawn_ = -1;
    stuckSince_ = escapeUntil_ = -1;
}

double PlainPlayer::playTime(Engine& engine) const {
    return started_ < 0 ? 0 : engine.time().time - started_;
}

void PlainPlayer::newStack(Engine& engine) {
    const int spread = habits_.stackHigh - habits_.stackLow;
    // The high end is excluded: 16 and 22 give 16 to 21. With 10 and 11 the spread is 1, so the
    // stack is 10 and no random number is drawn.
    stack_ = habits_.stackLow + (spread > 1 ? engine.random().range(0, spread) : 0);
}

void PlainPlayer::begin(Engine& engine) {
    if (started_ >= 0) return;
    started_ = engine.time().time;
    newStack(engine);
}

void PlainPlayer::steer(Engine& engine, PlayerMovement& player, Finger& finger) {
    begin(engine);
    work(engine, player, finger);
}

Vec2 PlainPlayer::aimed(Engine& engine, Vec2 dir) {
    if (habits_.aimError <= 0) return dir;
    const double now = engine.time().time;
    if (aimDrawn_ < 0 || now - aimDrawn_ > kAimRedrawSeconds) {
        const double settle = std::exp(-playTime(engine) / habits_.aimSettleSeconds);
        // The error fades toward a third, never to zero: with 0.6 radians and 40 seconds it spans
        // 0.6 at the start, about 0.35 after 40 seconds and 0.2 in the long run.
        const float amplitude = habits_.aimError * static_cast<float>(1.0 / 3 + 2.0 / 3 * settle);
        aimTarget_ = amplitude * engine.random().range(-1.0f, 1.0f);
        aimDrawn_ = now;
    }
    aimOffset_ += (aimTarget_ - aimOffset_) * 0.1f;  // a hand drifts, it does not jump
    const float c = std::cos(aimOffset_), s = std::sin(aimOffset_);
    return {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
}

void PlainPlayer::want(Engine& engine, PlayerMovement& player, Finger& finger,
                       std::optional<Vec2> dir) {
    const double now = engine.time().time;
    // Finger lifts are queued as well, so letting go lags as much as dragging.
    pending_.push_back({now, dir});
    // Entries are dropped while the next one is due too, leaving the newest due one in front. With
    // a reaction of 0.35 at time 10, due is 9.65: of entries at 9.60, 9.64 and 9.66, the one at
    // 9.64 is played.
    const double due = now - habits_.reactionSeconds;
    while (pending_.size() > 1 && pending_[1].at <= due) pending_.pop_front();
    const Action& a = pending_.front();
    if (a.at > due) return;  // nothing seen long enough ago: the finger goes on as it was
    if (!a.dir) {
        finger.release(engine);
        stuckSince_ = -1;
        return;
    }
    finger.hold(engine, aimed(engine, *a.dir));
    // Pushing into a trunk is how cutting looks: being stuck counts only away from the tree.
    const Vec3 me = player.transform().position();
    const bool moved = distance(me, lastPos_) > 0.02f;
    lastPos_ = me;
    const bool atTree = goal_ == Goal::Wait || (goal_ == Goal::Tree && distance(me, treeAt_) < 2);
    if (moved || atTree) {
        stuckSince_ = -1;
    } else if (stuckSince_ < 0) {
        stuckSince_ = now;
    } else if (now - stuckSince_ > kStuckSeconds) {
        const float angle = engine.random().range(0.0f, 2 * kPi);
        escapeDir_ = {std::cos(angle), std::sin(angle)};
        // Takes effect in the next call of work, and passes through the queue like any other wish.
        escapeUntil_ = now + kEscapeSeconds;
        stuckSince_ = -1;
    }
}

void PlainPlayer::work(Engine& engine, PlayerMovement& player, Finger& finger) {
    const double now = engine.time().time;
    if (now < escapeUntil_) {
        want(engine, player, finger, escapeDir_);
        return;
    }
    const Vec3 me = player.transform().position();
    const GameObject* self = &player.gameObject();
    Newhouse* house = player._newhouse.get();
    // Wait is left out so that a tree being cut gets finished; gathering is broken off.
    if (house && player.logindex >= stack_ && goal_ != Goal::Wait) goal_ = Goal::Home;
    std::optional<Vec2> dir;
    switch (goal_) {
        case Goal::Home: {
            if (!house || player.logindex == 0) {
                goal_ = Goal::Tree;
                newStack(engine);
                break;
            }
            const Vec2 to = flat(house->transform().position() - me);
            if (to.length() >= kHomeReach) dir = to;  // in the zone: stand while it delivers
            break;
        }
        case Goal::Tree: {
            Attackorb* t = tree_.get();
            // The chosen tree is kept while it stands and nobody else claims it, even if another
            // becomes nearer.
            if (!t || !t->canhit || (t->attacker && t->attacker.get() != self)) {
                t = nearestFreeTree(engine, player, me);
                tree_ = t ? t->ref<Attackorb>() : Ref<Attackorb>{};
            }
            if (!t) {
                if (house && player.logindex > 0) goal_ = Goal::Home;
                break;
            }
            // Kept as a position because Wait and Gather still need the spot.
            treeAt_ = t->transform().position();
            if (t->attacker.get() == self) {
                goal_ = Goal::Wait;
                waitingSince_ = now;
            } else {
                dir = flat(treeAt_ - me);
            }
            break;
        }
        case Goal::Wait: {
            Attackorb* t = tree_.get();
            if (!t || !t->canhit) {
                goal_ = Goal::Gather;
                waitingSince_ = now;
                break;
            }
            // In Wait the clock marks the last frame the claim was held; in Gather it marks the
            // start, so the limit covers all the logs together.
            if (t->attacker.get() == self) {
                waitingSince_ = now;
            } else if (t->attacker) {
                goal_ = Goal::Tree;  // someone else took it over
            } else if (now - waitingSince_ > kStepCloserSeconds) {
                dir = flat(treeAt_ - me);  // drifted off it: a step closer
            }
            break;
        }
        case Goal::Gather: {
            characters::Log* log = nearestLooseLog(engine, treeAt_, kGatherReach);
            // A log that cannot be reached is given up, as a person would.
            if (log && now - waitingSince_ < kGatherSeconds)
                dir = flat(log->transform().position() - me);
            else
                goal_ = Goal::Tree;
            break;
        }
    }
    want(engine, player, finger, dir);
}

}  // namespace hewn::app
