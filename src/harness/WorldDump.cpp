// The world dump: characters, trees and houses as one trace line.
#include "harness/WorldDump.h"

#include <cstdio>
#include <string>

#include "characters/AiPlayer.h"
#include "characters/Movementparent.h"
#include "characters/PlayerMovement.h"
#include "platform/core/Engine.h"
#include "platform/debug/Trace.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"
#include "world/Treemanager.h"

namespace hewn::app {

namespace {

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string vec3(Vec3 v) {
    return "[" + num(v.x) + "," + num(v.y) + "," + num(v.z) + "]";
}

// These strings end up in the trace, so whatever reads the dump depends on their spelling. The
// switch has no default; a value outside the listed states falls through to "unknown".
const char* stateName(aistate s) {
    switch (s) {
        case aistate::findtree:
            return "findtree";
        case aistate::movetree:
            return "movetree";
        case aistate::findboard:
            return "findboard";
        case aistate::placeboard:
            return "placeboard";
        case aistate::none:
            return "none";
        case aistate::findplayer:
            return "findplayer";
    }
    return "unknown";
}

// Joins what the callback returns for each item into a JSON array. An empty string means "leave
// this item out" and adds no comma: results of 1, empty and 2 give [1,2].
template <class List, class Fn>
std::string array(const List& list, Fn&& each) {
    std::string out = "[";
    for (const auto& item : list) {
        std::string one = each(item);
        if (one.empty()) continue;
        if (out.size() > 1) out += ",";
        out += one;
    }
    return out + "]";
}

std::string character(const Movementparent& m) {
    // The object's type decides the state text: a rival reports its current state, the player
    // "player", and a character that is neither "other".
    const auto* rival = dynamic_cast<const AiPlayer*>(&m);
    const bool player = dynamic_cast<const PlayerMovement*>(&m) != nullptr;
    std::string state = rival ? stateName(rival->_state) : player ? "player" : "other";
    return "{\"name\":" + jsonQuote(m.gameObject().name()) +
           ",\"player\":" + (player ? "true" : "false") +
           ",\"pos\":" + vec3(m.transform().position()) + ",\"state\":" + jsonQuote(state) +
           ",\"logs\":" + std::to_string(m.logindex) +
           ",\"down\":" + (m.isfall ? "true" : "false") + "}";
}

std::string tree(const Attackorb& orb) {
    Vec3 p = orb.transform().position();
    // Where the pieces are drawn, not their slots: a piece left hanging shows.
    std::string blocks =
        array(orb.pieces(), [](const Attackorb::Piece& piece) { return num(piece.centre.y); });
    // Only x and z are written for the position; the heights are in "blocks".
    return "{\"pos\":[" + num(p.x) + "," + num(p.z) +
           "],\"standing\":" + (orb.canhit ? "true" : "false") + ",\"blocks\":" + blocks + "}";
}

std::string house(const Newhouse& h, const std::vector<Movementparent*>& characters) {
    // The link runs from character to house, so the owner is found by searching the characters. It
    // stays an empty string when none of them points at this house.
    std::string owner;
    for (const Movementparent* m : characters)
        if (m->_newhouse.get() == &h) owner = m->gameObject().name();
    int revealed = 0;
    // Counts tiles by their own active flag, so a hidden parent does not change the number. Empty
    // references are not counted as revealed but are part of the total: ten entries with one empty
    // and four active give 4 of 10.
    for (const Ref<GameObject>& tile : h.floor)
        if (tile && tile->activeSelf()) ++revealed;
    return "{\"owner\":" + jsonQuote(owner) + ",\"revealed\":" + std::to_string(revealed) +
           ",\"total\":" + std::to_string(h.floor.size()) + "}";
}

}  // namespace

void dumpWorld(Engine& engine) {
    Scene& scene = engine.scene();
    // Kept in a variable because the list is used twice: for the characters themselves and to find
    // each house's owner.
    std::vector<Movementparent*> characters = scene.findObjectsOfType<Movementparent>();
    std::string chars = array(characters, [](const Movementparent* m) { return character(*m); });
    // A tree that is inactive in the hierarchy returns an empty string, which array() drops, so it
    // does not appear in the dump at all.
    std::string trees = array(scene.findObjectsOfType<Attackorb>(), [](const Attackorb* o) {
        return o->gameObject().activeInHierarchy() ? tree(*o) : std::string();
    });
    std::string houses = array(scene.findObjectsOfType<Newhouse>(),
                               [&](const Newhouse* h) { return house(*h, characters); });
    // Must come before the event, which takes its time and frame from the trace's clock.
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    engine.trace().event(
        "world",
        {{"characters", RawJson{chars}}, {"trees", RawJson{trees}}, {"houses", RawJson{houses}}});
}

}  // namespace hewn::app
