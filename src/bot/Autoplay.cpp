// Autoplay: the bot's choices. It reads the scene as a player reads the screen (where the trees,
// loose logs and its house are) and acts only through pointer presses, drags and releases.
#include "bot/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "characters/AiPlayer.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"
#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"
#include "world/Treemanager.h"

namespace hewn::app {

namespace {
// A person sees the Close come up and reaches for it: about a third of a second.
constexpr int kCloseReactionFrames = 20;
}  // namespace

void Autoplay::reset() {
    // A finger on an ad's Close stays down across a scene load, as the ad stays up.
    finger_.reset();
    if (model_) model_->reset();
    goal_ = Goal::None;
    stuckSince_ = -1;
    escapeUntil_ = -1;
}

void Autoplay::beginFrame(Engine& engine) {
    if (!steer_) return;
    // A paused game (the window left, or the pause panel up) waits for the person at it.
    if (engine.paused()) return;
    if (closeAd(engine)) return;
    Gamemanager* gm = Gamemanager::instance;
    if (!gm) return;
    if (gm->stopped()) {
        release(engine);
        return;
    }
    if (!gm->acceptsStartTap()) return;
    auto* player = engine.scene().findObjectOfType<PlayerMovement>();
    if (!player) return;
    if (!gm->started()) {
        hold(engine, {0, 0});  // the start tap
        return;
    }
    if (!model_) {
        steerMatch(engine, *player);
        return;
    }
    traceRivals(engine);
    if (player->isfall)
        release(engine);
    else
        model_->steer(engine, *player, finger_);
}

bool Autoplay::closeAd(Engine& engine) {
    Input* input = engine.system<Input>();
    // The overlay lives across scene loads: looked up once it exists, not every frame.
    if (!adClose_ && engine.time().frameCount % 30 == 0) {
        if (GameObject* found = engine.scene().find("AdOverlay/Panel/Close"))
            adClose_ = found->ref();
    }
    GameObject* close = adClose_.get();
    if (!input || !close || !close->activeInHierarchy()) {
        closableFrames_ = 0;
        onClose_ = false;
        return false;
    }
    release(engine);  // a steering finger lets go first
    auto* button = close->getComponent<Button>();
    auto* rect = close->getComponent<RectTransform>();
    if (!button || !rect || !button->interactable) {
        closableFrames_ = 0;
        return true;
    }
    if (finger_.device() != BotDevice::Touch) {
        // Keys or a pad: the way back closes it, Escape or B.
        if (++closableFrames_ >= kCloseReactionFrames) {
            const bool pad = finger_.device() == BotDevice::Pad;
            if (pad) {
                input->injectPadButton(PadButton::B, true);
                input->injectPadButton(PadButton::B, false);
            } else {
                input->injectKey(Key::Escape, true);
                input->injectKey(Key::Escape, false);
            }
            closableFrames_ = 0;
        }
        return true;
    }
    auto c = rect->screenCorners();
    const Vec2 middle = (c[0] + c[2]) * 0.5f;
    if (onClose_) {
        // Down in one frame, up on the same spot in the next: a tap.
        input->injectPointerUp(middle);
        onClose_ = false;
        closableFrames_ = 0;
    } else if (++closableFrames_ >= kCloseReactionFrames) {
        input->injectPointerDown(middle);
        onClose_ = true;
    }
    return true;
}

std::optional<Vec3> Autoplay::chooseTarget(Engine& engine, PlayerMovement& player) {
    Vec3 me = player.transform().position();
    Newhouse* house = player._newhouse.get();
    bool full = player.logindex >= carryTarget_;
    auto* trees = engine.scene().findObjectOfType<Treemanager>();
    bool anyTree = trees && !trees->treespawn.empty();
    if (house && player.logindex > 0 && (full || !anyTree)) {
        goal_ = Goal::House;
        return house->transform().position();
    }
    // Loose logs close by are the cheapest carry.
    float best = 6.0f;
    std::optional<Vec3> target;
    engine.scene().findObjectsOfType(logs_);
    for (auto* log : logs_) {
        if (log->collect) continue;
        float d = distance(log->transform().position(), me);
        if (d < best) {
            best = d;
            target = log->transform().position();
            goal_ = Goal::Log;
        }
    }
    if (target) return target;
    best = std::numeric_limits<float>::max();
    if (trees)
        for (auto& root : trees->treespawn) {
            if (!root) continue;
            auto* orb = root->getComponentInChildren<Attackorb>();
            if (!orb || !orb->canhit) continue;
            if (orb->attacker && orb->attacker.get() != &player.gameObject()) continue;
            float d = distance(orb->transform().position(), me);
            if (d < best) {
                best = d;
                target = orb->transform().position();
                goal_ = Goal::Tree;
            }
        }
    return target;
}

void Autoplay::traceRivals(Engine& engine) {
    // The rivals as the bot sees them, for reading a match from its trace: every second, also
    // while the player is down or backing out of a corner. "cut" is how many blocks its target
    // tree has lost.
    if (engine.time().frameCount % 60 != 0 || !engine.trace().enabled()) return;
    engine.scene().findObjectsOfType(rivals_);
    for (auto* rival : rivals_) {
        char buf[160];
        Vec3 p = rival->transform().position();
        std::snprintf(buf, sizeof buf, "[%.2f,%.2f,%.2f]", p.x, p.y, p.z);
        const Attackorb* tree = rival->_orbtoact.get();
        engine.trace().event("rival", {{"name", rival->gameObject().name()},
                                       {"state", static_cast<int>(rival->_state)},
                                       {"pos", RawJson{buf}},
                                       {"logs", rival->logindex},
                                       {"cut", tree ? tree->removedBlocks() : -1}});
    }
}

void Autoplay::steerMatch(Engine& engine, PlayerMovement& player) {
    double now = engine.time().time;
    traceRivals(engine);
    if (player.isfall) {
        release(engine);
        stuckSince_ = -1;
        return;
    }
    if (now < escapeUntil_) {
        hold(engine, escapeDir_);
        return;
    }
    std::optional<Vec3> target = chooseTarget(engine, player);
    Vec3 me = player.transform().position();
    if (engine.time().frameCount % 60 == 0) {
        static const char* names[] = {"none", "tree", "log", "house"};
        char buf[160];
        std::snprintf(buf, sizeof buf, "[%.2f,%.2f,%.2f]", me.x, me.y, me.z);
        engine.trace().event("bot", {{"goal", names[static_cast<int>(goal_)]},
                                     {"pos", RawJson{buf}},
                                     {"logs", player.logindex}});
    }
    if (!target) {
        release(engine);
        return;
    }
    Vec2 to = flat(*target - me);
    if (goal_ == Goal::House && to.length() < 1.2f) {
        // Standing in the zone delivers; hold still until the stack is empty.
        release(engine);
        if (player.logindex == 0) carryTarget_ = 6 + engine.random().range(0, 8);
        return;
    }
    hold(engine, to);
    // Pushing into a tree trunk is how cutting looks: only count being stuck when far from it.
    bool moved = distance(me, lastPos_) > 0.02f;
    lastPos_ = me;
    bool atWork = goal_ == Goal::Tree && to.length() < 2.0f;
    if (moved || atWork) {
        stuckSince_ = -1;
    } else if (stuckSince_ < 0) {
        stuckSince_ = now;
    } else if (now - stuckSince_ > kStuckSeconds) {
        float a = engine.random().range(0.0f, 2 * kPi);
        escapeDir_ = {std::cos(a), std::sin(a)};
        escapeUntil_ = now + kEscapeSeconds;
        stuckSince_ = -1;
    }
}

}  // namespace hewn::app
