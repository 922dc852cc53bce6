// Heavy pulses on the shipped game: a finger steers the player into a rival, to a tree that it
// cuts and home with the logs. Each of the player's knocks, strikes and deliveries pulses
// heavily; a rival's strike does not. The validator refuses content where the player's pulses
// are switched off, or a rival's on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>  // editing a copy of the shipped content
#include <string>
#include <vector>

#include "characters/AiPlayer.h"
#include "platform/physics/Collision.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "world/Attackorb.h"

namespace {

using hewn::Attackorb;
using hewn::GameObject;
using hewn::HapticKind;
using hewn::Movementparent;
using hewn::Vec2;
using hewn::Vec3;
using hewn::test::GameOnAssets;
using hewn::test::validateEdited;
using nlohmann::json;

// Frames in which the player's body began touching another character.
class KnockProbe : public hewn::Component {
  public:
    std::vector<uint64_t> frames;
    void onCollisionEnter(const hewn::Collision& c) override {
        GameObject* other = c.gameObject();
        if (other && other->getComponent<Movementparent>())
            frames.push_back(engine().time().frameCount);
    }
};

// What happened in one frame.
struct Frame {
    int heavy = 0;          // heavy pulses
    int playerStrikes = 0;  // blocks the player cut
    int rivalStrikes = 0;   // blocks rivals cut
    int playerTiles = 0;    // tiles the player's deliveries revealed
    bool playerKnock = false;
};

class HeavyPulses : public ::testing::Test {
  protected:
    void SetUp() override {
        g.startMatch();
        player = g.movementOf(0);
        ASSERT_NE(player, nullptr);
        probe = &player->gameObject().addComponent<KnockProbe>();
        for (Attackorb* t : g->scene().findObjectsOfType<Attackorb>())
            removed[t] = t->removedBlocks();
        heavy = g.haptics().count(HapticKind::Heavy);
    }

    Vec3 playerAt() const { return player->transform().position(); }

    // One frame with the finger held at the anchor and dragged toward a world point; what the
    // frame brought is recorded.
    void stepToward(Vec3 target) {
        if (!held) {
            // The ring goes where the finger lands; the drag comes a frame later.
            g.press(kAnchor);
            held = true;
            stepRecorded();
            return;
        }
        Vec3 d = target - playerAt();
        d.y = 0;
        const float len = d.length();
        if (len > 1e-3f) d = d * (1 / len);
        g.move({kAnchor.x + d.x * kDrag, kAnchor.y - d.z * kDrag});
        stepRecorded();
    }
    void letGo() {
        if (held) g.release(kAnchor);
        held = false;
        stepRecorded();
    }

    void stepRecorded() {
        const size_t knocksBefore = probe->frames.size();
        const int tilesBefore = GameOnAssets::revealed(*player->_newhouse);
        g.step();
        Frame f;
        const int now = g.haptics().count(HapticKind::Heavy);
        f.heavy = now - heavy;
        heavy = now;
        for (Attackorb* t : g->scene().findObjectsOfType<Attackorb>()) {
            const int cut = t->removedBlocks() - removed[t];
            removed[t] = t->removedBlocks();
            if (cut <= 0) continue;
            GameObject* by = t->attacker.get();
            if (by == &player->gameObject())
                f.playerStrikes += cut;
            else if (by && by->getComponent<hewn::AiPlayer>())
                f.rivalStrikes += cut;
        }
        f.playerTiles = GameOnAssets::revealed(*player->_newhouse) - tilesBefore;
        f.playerKnock = probe->frames.size() > knocksBefore;
        log.push_back(f);
    }

    // Steers toward what `target` names each frame until `done`, for at most `seconds`.
    bool chase(const std::function<bool(Vec3&)>& target, const std::function<bool()>& done,
               double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Vec3 at;
            if (target(at))
                stepToward(at);
            else
                letGo();
        }
        return done();
    }

    bool nearestRival(Vec3& at) {
        float best = 1e9f;
        for (hewn::AiPlayer* r : g->scene().findObjectsOfType<hewn::AiPlayer>()) {
            float d = hewn::distance(r->transform().position(), playerAt());
            if (d < best) {
                best = d;
                at = r->transform().position();
            }
        }
        return best < 1e9f;
    }
    bool nearestTree(Vec3& at) {
        float best = 1e9f;
        for (Attackorb* t : g->scene().findObjectsOfType<Attackorb>()) {
            if (!t->canhit) continue;
            float d = hewn::distance(t->transform().position(), playerAt());
            if (d < best) {
                best = d;
                at = t->transform().position();
            }
        }
        return best < 1e9f;
    }
    int total(int Frame::*field) const {
        int n = 0;
        for (const Frame& f : log) n += f.*field;
        return n;
    }

    static constexpr Vec2 kAnchor{540, 1100};
    static constexpr float kDrag = 120;  // pixels: most of the ring's radius

    GameOnAssets g;
    Movementparent* player = nullptr;
    KnockProbe* probe = nullptr;
    std::map<Attackorb*, int> removed;
    int heavy = 0;
    bool held = false;
    std::vector<Frame> log;
};

TEST_F(HeavyPulses, ThePlayersKnocksStrikesAndDeliveriesPulseARivalsStrikesDoNot) {
    // Into the nearest rival: both carry nothing, so nobody falls, and one of the two pulses.
    ASSERT_TRUE(chase([&](Vec3& at) { return nearestRival(at); },
                      [&] { return !probe->frames.empty(); }, 30))
        << "the player never reached a rival";
    letGo();
    // To the nearest tree, cutting until two logs are carried.
    ASSERT_TRUE(
        chase([&](Vec3& at) { return nearestTree(at); }, [&] { return player->logindex >= 2; }, 30))
        << "the player never took a log";
    // Home, until every log is delivered.
    const Vec3 home = player->_newhouse->transform().position();
    ASSERT_TRUE(chase(
        [&](Vec3& at) { return at = home, true; },
        [&] { return player->logindex == 0 && GameOnAssets::revealed(*player->_newhouse) > 0; },
        30))
        << "the player never delivered";
    letGo();
    g.seconds(1);

    int knocks = 0, strikes = 0, deliveries = 0, rivalOnly = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const Frame& f = log[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        const bool playerEvent = f.playerKnock || f.playerStrikes > 0 || f.playerTiles > 0;
        if (f.playerKnock) {
            ++knocks;
            EXPECT_GE(f.heavy, 1) << "a knock did not pulse";
        }
        if (f.playerStrikes > 0) {
            ++strikes;
            EXPECT_GE(f.heavy, f.playerStrikes) << "a strike did not pulse";
        }
        if (f.playerTiles > 0 && deliveries++ == 0) {
            EXPECT_GE(f.heavy, 1) << "the first delivery did not pulse";
        }
        if (f.rivalStrikes > 0 && !playerEvent) {
            ++rivalOnly;
            EXPECT_EQ(f.heavy, 0) << "a rival's strike pulsed";
        }
        if (f.playerKnock && f.playerStrikes == 0 && f.playerTiles == 0) {
            EXPECT_EQ(f.heavy, 1) << "the rival's side of the knock pulsed too";
        }
    }
    EXPECT_GE(knocks, 1);
    EXPECT_GE(strikes, 1);
    EXPECT_GE(deliveries, 1);
    EXPECT_GE(rivalOnly, 1) << "no rival cut a block while the test watched";
}

// Every component of a type in a scene or template document.
void forEachComponent(json& node, const std::string& type, const std::function<void(json&)>& fn) {
    if (node.is_object()) {
        if (node.value("type", "") == type) fn(node);
        for (auto& [key, value] : node.items()) forEachComponent(value, type, fn);
    } else if (node.is_array()) {
        for (json& v : node) forEachComponent(v, type, fn);
    }
}

TEST(HeavyPulsesContent, ValidateRefusesThePlayerOffOrARivalOn) {
    struct Case {
        const char* file;
        const char* type;
        bool value;
        const char* line;
    };
    const Case cases[] = {
        {"scenes/Game.json", "PlayerMovement", false,
         "scenes/Game.json: object 'Player': component PlayerMovement: field 'ishaptic': is off "
         "for the player, so strikes, knocks and deliveries never pulse"},
        {"templates/Rival.json", "AiPlayer", true,
         "component AiPlayer: field 'ishaptic': is on for a rival; only the player's actions "
         "pulse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto r = validateEdited(c.file, [&](json& doc) {
            forEachComponent(doc, c.type, [&](json& comp) { comp["ishaptic"] = c.value; });
        });
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        for (const std::string& line : hewn::test::linesOf(r.out))
            EXPECT_NE(line.find("ishaptic"), std::string::npos) << "another fault: " << line;
    }
}

}  // namespace
