// The player models' names, their factory and what they look at on the field.
#include "bot/PlayerModel.h"

#include <limits>
#include <vector>

#include "bot/FirstTimePlayer.h"
#include "bot/PlainPlayer.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"
#include "platform/core/Engine.h"
#include "world/Attackorb.h"
#include "world/Treemanager.h"

namespace hewn::app {

// Maps model names to kinds, kinds to model objects, and searches the scene for the trees and logs
// a model heads for. Each name is spelled in three functions here, which must be changed together.
// The searches start afresh on every call and return null when nothing qualifies; PlainPlayer
// holds a tree across frames through a Ref, not the bare pointer.
std::optional<PlayerModelKind> playerModelNamed(std::string_view name) {
    if (name == "bot") return PlayerModelKind::Bot;
    if (name == "plain") return PlayerModelKind::Plain;
    if (name == "first-time") return PlayerModelKind::FirstTime;
    return std::nullopt;
}

// A kind without its own case would be reported as "bot", so a new one needs a case here.
const char* playerModelName(PlayerModelKind kind) {
    switch (kind) {
        case PlayerModelKind::Plain:
            return "plain";
        case PlayerModelKind::FirstTime:
            return "first-time";
        case PlayerModelKind::Bot:
            break;
    }
    return "bot";
}

const char* playerModelNames() {
    return "bot|plain|first-time";
}

// Null is the regular answer for the bot, so callers must check before steering.
std::unique_ptr<PlayerModel> makePlayerModel(PlayerModelKind kind) {
    switch (kind) {
        case PlayerModelKind::Plain:
            return std::make_unique<PlainPlayer>();
        case PlayerModelKind::FirstTime:
            return std::make_unique<FirstTimePlayer>();
        case PlayerModelKind::Bot:
            break;
    }
    return nullptr;
}

Attackorb* nearestFreeTree(Engine& engine, const PlayerMovement& player, Vec3 from) {
    auto* trees = engine.scene().findObjectOfType<Treemanager>();
    if (!trees) return nullptr;
    Attackorb* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (auto& root : trees->treespawn) {
        if (!root) continue;
        auto* orb = root->getComponentInChildren<Attackorb>();
        if (!orb || !orb->canhit) continue;
        // A tree the player has already claimed stays eligible.
        if (orb->attacker && orb->attacker.get() != &player.gameObject()) continue;
        const float d = distance(orb->transform().position(), from);
        if (d < bestDistance) {
            bestDistance = d;
            best = orb;
        }
    }
    return best;
}

characters::Log* nearestLooseLog(Engine& engine, Vec3 around, float within) {
    static thread_local std::vector<characters::Log*> logs;  // kept for its capacity
    engine.scene().findObjectsOfType(logs);
    characters::Log* best = nullptr;
    // Starting from the limit makes one comparison serve as range check and nearest search: with
    // 5, a log at exactly 5 is left out.
    float bestDistance = within;
    for (auto* log : logs) {
        if (log->collect) continue;
        const float d = distance(log->transform().position(), around);
        if (d < bestDistance) {
            bestDistance = d;
            best = log;
        }
    }
    return best;
}

}  // namespace hewn::app
