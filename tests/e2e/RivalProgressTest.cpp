// Rivals never stall: on every shipped level, through a minute of a match, no
// rival goes more than a few seconds without headway. Headway is a change in the logs it
// carries, a block off the tree it cuts, a tile more on its house, or getting closer to where it
// is going (its tree, or its house when it delivers).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>  // editing a copy of the shipped content
#include <string>

#include "characters/AiPlayer.h"
#include "platform/physics/Collider.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "world/Attackorb.h"

namespace {

using namespace hewn;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;
using hewn::test::kShippedLevels;
using hewn::test::validateEdited;
using nlohmann::json;

constexpr double kMatchSeconds = 60;
constexpr double kMostWithoutHeadway = 6;
constexpr float kCloser = 0.3f;  // metres nearer that count as headway

// Where the rival is going: its house's delivery point when it delivers, else its tree.
Transform* goalOf(AiPlayer& r) {
    if (r._state == aistate::findboard || r._state == aistate::placeboard)
        return r._newhouse ? r._newhouse->Aipos.get() : nullptr;
    Attackorb* orb = r._orbtoact.get();
    return orb ? orb->transform().parent() : nullptr;
}

struct Headway {
    int logs = -1, tiles = -1, cut = -1;
    const Transform* goal = nullptr;
    float nearest = 0;
    double since = 0;
    // The longest stretch without headway, and where and in which state it ended.
    double longest = 0;
    std::string where;
};

class RivalsOnEveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(RivalsOnEveryLevel, NoRivalGoesLongWithoutHeadway) {
    const int level = GetParam();
    GameOnAssets g(GameSetup{.level = level, .seed = 1, .prefs = {}, .overrides = {}});
    g.startMatch();
    std::map<AiPlayer*, Headway> rivals;
    for (int f = 0; f < kMatchSeconds * 60 && !g.manager().stopped(); ++f) {
        g.step();
        const double now = g->time().time;
        for (AiPlayer* r : g->scene().findObjectsOfType<AiPlayer>()) {
            Headway& h = rivals[r];
            const int tiles = r->_newhouse ? GameOnAssets::revealed(*r->_newhouse) : 0;
            const int cut = r->_orbtoact ? r->_orbtoact->removedBlocks() : -1;
            Transform* goal = goalOf(*r);
            const Vec3 p = r->transform().position();
            float away = 1e9f;
            if (goal) {
                const Vec3 q = goal->position();
                away = std::hypot(q.x - p.x, q.z - p.z);
            }
            if (goal != h.goal) h.nearest = away;
            const bool headway = r->logindex != h.logs || tiles != h.tiles || cut != h.cut ||
                                 away < h.nearest - kCloser || f == 0;
            // Time spent knocked down is the knocker's doing, not the rival's lack of headway.
            if (r->isfall && !headway) h.since += g->time().deltaTime;
            if (headway) {
                h.since = now;
                h.nearest = std::min(h.nearest, away);
            }
            h.logs = r->logindex;
            h.tiles = tiles;
            h.cut = cut;
            h.goal = goal;
            if (now - h.since > h.longest) {
                h.longest = now - h.since;
                h.where = "at (" + std::to_string(p.x) + ", " + std::to_string(p.z) +
                          ") in state " + std::to_string(static_cast<int>(r->_state)) + " at " +
                          std::to_string(now) + " s";
            }
        }
    }
    ASSERT_FALSE(rivals.empty());
    for (const auto& [rival, h] : rivals)
        EXPECT_LE(h.longest, kMostWithoutHeadway) << rival->gameObject().name() << " went "
                                                  << h.longest << " s without headway, " << h.where;
}

// A rival on its way to a tree that gets walled in, out of anyone's reach, gives it up within a
// few seconds and walks to another; it does not draw the walled tree again straight away.
TEST(RivalGivesUp, ATreeWalledInOnTheWayIsGivenUpForAnother) {
    GameOnAssets g(GameSetup{.level = 0, .seed = 3, .prefs = {}, .overrides = {}});
    g.startMatch();
    auto* rival = dynamic_cast<AiPlayer*>(g.movementOf(1));
    ASSERT_NE(rival, nullptr);
    // Until it walks to a tree and is a few metres short of it.
    Attackorb* walled = nullptr;
    for (int f = 0; f < 20 * 60 && !walled; ++f) {
        g.step();
        Attackorb* orb = rival->_orbtoact.get();
        if (rival->_state != aistate::movetree || !orb || orb->attacker) continue;
        const Vec3 p = rival->transform().position(), q = orb->transform().position();
        const float away = std::hypot(q.x - p.x, q.z - p.z);
        if (away > 3 && away < 5) walled = orb;
    }
    ASSERT_NE(walled, nullptr) << "the rival never walked to a tree";
    // Four walls round it, beyond where a character could touch its trigger, then the walkable
    // surface again, as the level would have it.
    const Vec3 at = walled->transform().parent()->position();
    constexpr float kOff = 2.4f;
    for (Vec3 side : {Vec3{kOff, 0, 0}, Vec3{-kOff, 0, 0}, Vec3{0, 0, kOff}, Vec3{0, 0, -kOff}}) {
        GameObject& wall = g->scene().createObject("Wall");
        wall.transform().setPosition(at + side + Vec3{0, 1.5f, 0});
        const bool acrossX = side.x != 0;
        wall.addComponent<BoxCollider>().size = {acrossX ? 0.4f : 2 * kOff + 0.4f, 3,
                                                 acrossX ? 2 * kOff + 0.4f : 0.4f};
    }
    g.step();
    g.manager().Buildnavmesh();
    const double walledAt = g->time().time;

    double gaveUpAfter = -1;
    for (int f = 0; f < 10 * 60 && gaveUpAfter < 0; ++f) {
        g.step();
        ASSERT_NE(walled->attacker.get(), &rival->gameObject()) << "it reached the walled tree";
        if (rival->_state == aistate::movetree && rival->_orbtoact &&
            rival->_orbtoact.get() != walled)
            gaveUpAfter = g->time().time - walledAt;
    }
    ASSERT_GE(gaveUpAfter, 0) << "the rival kept going for the walled tree";
    EXPECT_LE(gaveUpAfter, AiPlayer::kGiveUpSeconds + 2);
    EXPECT_GE(gaveUpAfter, AiPlayer::kGiveUpSeconds) << "it gave up before it was stuck";
}

json* childNamed(json& object, const std::string& name) {
    for (json& c : object["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

TEST(PlantingContent, ValidateRefusesAPositionNoHouseCanClaimATreeAt) {
    struct Case {
        const char* name;
        std::function<void(json& level, json& spot)> edit;
        const char* at;
    };
    const Case cases[] = {
        {"beyond the field's border",
         [](json&, json& spot) {
             spot["position"] = {0, 0, 30};
         },
         "(0.0, 0.0, 30.0)"},
        {"walled in",
         [](json& level, json& spot) {
             spot["position"] = {8, 0, 9};
             for (auto [dx, dz, sx, sz] : {std::array{2.4, 0.0, 0.4, 5.2},
                                           {-2.4, 0.0, 0.4, 5.2},
                                           {0.0, 2.4, 5.2, 0.4},
                                           {0.0, -2.4, 5.2, 0.4}})
                 level["children"].push_back(
                     {{"name", "Pen"},
                      {"position", {8 + dx, 1.5, 9 + dz}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {sx, 3, sz}}}}}});
         },
         "(8.0, 0.0, 9.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = validateEdited("levels/Level05.json", [&](json& doc) {
            json& level = doc["object"];
            json* spot = childNamed(*childNamed(level, "Trees"), "Spot0");
            ASSERT_NE(spot, nullptr);
            c.edit(level, *spot);
        });
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string line =
            "levels/Level05.json: object 'Level05/Trees': component "
            "Treemanager: field 'treepos[0]': 'Spot0' at " +
            std::string(c.at) + ": no path from 'PlayerHouse', 'House1',";
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        for (const std::string& l : hewn::test::linesOf(r.out))
            EXPECT_NE(l.find("gets within claiming distance of a tree planted there"),
                      std::string::npos)
                << "another fault: " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RivalsOnEveryLevel, ::testing::Range(0, kShippedLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
