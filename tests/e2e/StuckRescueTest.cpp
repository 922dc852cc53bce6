// The stuck rescue on the shipped game: a finger pins the player in an inside corner, or a rival
// ends up pressed into one; the corner's stuck zone goes off for a tenth of a second at a time,
// the character slips in past it and then goes on its way. The validator refuses characters
// without the rescue and levels whose zones are missing or out of every character's reach.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>  // editing a copy of the shipped content
#include <string>
#include <vector>

#include "characters/AiPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "world/stuckcollider.h"

namespace {

using hewn::Collider;
using hewn::GameObject;
using hewn::Vec2;
using hewn::Vec3;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;
using hewn::test::validateEdited;
using nlohmann::json;

constexpr Vec2 kAnchor{540, 1100};
constexpr float kRescueDrag = 120;  // pixels: most of the joystick ring's radius
constexpr float kChamfer = 0.6f;    // from a corner to its zone's face
constexpr float kBody = 0.4f;       // a character's radius

// An inside corner of a level and the way out of it onto open ground.
struct Corner {
    const char* name;
    int level;
    Vec3 at;
    Vec3 out;  // unit, horizontal
};

const Vec3 kSouthEast = Vec3{-1, 0, 1} * (1 / std::sqrt(2.0f));
const Vec3 kSouthWest = Vec3{-1, 0, -1} * (1 / std::sqrt(2.0f));

// The field's south-east corner on the first level; the pocket between the flight of stairs and
// the terrace on the first raised one.
const Corner kCorners[] = {
    {"field corner", 0, {17, 0, -14}, kSouthEast},
    {"stairs pocket", 4, {3, 0, 22.4f}, kSouthWest},
};

struct Watch {
    std::vector<double> offs, ons;  // game times the zone went off and came back
    bool was = true;
    void see(const Collider& zone, double now) {
        if (zone.enabled() != was) (was ? offs : ons).push_back(now);
        was = zone.enabled();
    }
};

class StuckRescue : public ::testing::Test {
  protected:
    void start(const Corner& c) {
        g = std::make_unique<GameOnAssets>(GameSetup{c.level, 1, {}, {}});
        g->startMatch();
        zone = nearestZone(c.at);
        ASSERT_NE(zone, nullptr) << "no stuck zone in the level";
        Vec3 p = zone->transform().position();
        p.y = 0;
        ASSERT_LT(hewn::distance(p, c.at), 0.1f) << "no stuck zone in the " << c.name;
    }

    Collider* nearestZone(Vec3 at) {
        Collider* best = nullptr;
        float d = 1e9f;
        for (hewn::stuckcollider* z : (*g)->scene().findObjectsOfType<hewn::stuckcollider>()) {
            Vec3 p = z->transform().position();
            p.y = 0;
            auto* c = z->gameObject().getComponent<Collider>();
            if (c && hewn::distance(p, at) < d) {
                d = hewn::distance(p, at);
                best = c;
            }
        }
        return best;
    }

    static void place(GameObject& who, Vec3 at) {
        who.getComponent<hewn::Rigidbody>()->setPosition(at);
        who.transform().setPosition(at);
    }

    // How far out of the corner, along its way out.
    static float depth(const Corner& c, const GameObject& who) {
        Vec3 d = who.transform().position() - c.at;
        return d.x * c.out.x + d.z * c.out.z;
    }

    // One frame with the finger held and dragged along a horizontal direction.
    void drag(Vec3 d) {
        if (!held) {
            g->press(kAnchor);  // the ring goes where the finger lands; the drag a frame later
            held = true;
        } else {
            g->move({kAnchor.x + d.x * kRescueDrag, kAnchor.y - d.z * kRescueDrag});
        }
        g->step();
        watch.see(*zone, (*g)->time().time);
    }

    std::unique_ptr<GameOnAssets> g;
    Collider* zone = nullptr;
    bool held = false;
    Watch watch;
};

TEST_F(StuckRescue, APlayerPinnedInACornerSlipsPastTheZoneAndWalksOut) {
    for (const Corner& c : kCorners) {
        SCOPED_TRACE(c.name);
        held = false;
        watch = {};
        start(c);
        if (HasFatalFailure()) return;
        GameObject& player = g->movementOf(0)->gameObject();
        place(player, c.at + c.out * 3.0f);
        // Two seconds of the finger pushing into the corner.
        float deepest = 1e9f;
        for (int f = 0; f < 120; ++f) {
            drag(c.out * -1.0f);
            deepest = std::min(deepest, depth(c, player));
        }
        ASSERT_FALSE(watch.offs.empty()) << "the zone never went off";
        ASSERT_FALSE(watch.ons.empty()) << "the zone never came back";
        // Each spell off lasts a tenth of a second of game time, to the frame.
        for (size_t i = 0; i < watch.ons.size(); ++i) {
            EXPECT_GE(watch.ons[i] - watch.offs[i], 0.1 - 1e-6);
            EXPECT_LE(watch.ons[i] - watch.offs[i], 0.1 + 1.0 / 60 + 1e-6);
        }
        // With the zone on, the body would stop at its face.
        EXPECT_LT(deepest, kChamfer + kBody - 0.1f) << "the player never got past the zone";
        // Then out the other way: nothing holds it.
        const float from = depth(c, player);
        for (int f = 0; f < 90; ++f) drag(c.out);
        EXPECT_GT(depth(c, player) - from, 3.0f) << "the player stays stuck";
        g->step(12);
        EXPECT_TRUE(zone->enabled()) << "the zone stays off once nobody touches it";
    }
}

TEST_F(StuckRescue, ARivalPressedIntoTheStairsPocketGoesOnItsWay) {
    const Corner& c = kCorners[1];
    start(c);
    if (HasFatalFailure()) return;
    GameObject& rival = g->movementOf(1)->gameObject();
    ASSERT_NE(rival.getComponent<hewn::AiPlayer>(), nullptr);
    // Knocked into the corner, past the zone's face: the zone stands around it.
    place(rival, c.at + c.out * (kBody * std::sqrt(2.0f) + 0.05f));
    float furthest = 0;
    for (int f = 0; f < 180; ++f) {
        g->step();
        watch.see(*zone, (*g)->time().time);
        furthest = std::max(furthest, depth(c, rival));
    }
    EXPECT_FALSE(watch.offs.empty()) << "the zone never went off";
    EXPECT_GT(furthest, 3.0f) << "the rival never left the corner";
    EXPECT_TRUE(zone->enabled());
}

// Every object of the document whose name is `name`.
void forEachNamed(json& node, const std::string& name, const std::function<void(json&)>& fn) {
    if (node.is_object()) {
        if (node.value("name", "") == name) fn(node);
        for (auto& [key, value] : node.items()) forEachNamed(value, name, fn);
    } else if (node.is_array()) {
        for (json& v : node) forEachNamed(v, name, fn);
    }
}

void dropComponent(json& obj, const std::string& type) {
    auto& comps = obj["components"];
    for (auto it = comps.begin(); it != comps.end();)
        it = it->value("type", "") == type ? comps.erase(it) : it + 1;
}

TEST(StuckRescueContent, ValidateRefusesCharactersWithoutTheRescueAndLevelsWithoutReachableZones) {
    struct Case {
        const char* what;
        const char* file;
        const char* object;
        std::function<void(json&)> edit;
        const char* line;
    };
    const Case cases[] = {
        {"the player without it", "scenes/Game.json", "Unstick",
         [](json& o) { dropComponent(o, "playerstuck"); },
         "object 'Player': component PlayerMovement: carries no playerstuck beside a trigger "
         "collider, so no stuck zone ever frees it"},
        {"a rival whose sensor is solid", "templates/Rival.json", "Unstick",
         [](json& o) {
             for (json& c : o["components"])
                 if (c["type"] == "CapsuleCollider") c["isTrigger"] = false;
         },
         "component AiPlayer: carries no playerstuck beside a trigger collider"},
        {"a level without zones", "levels/Level03.json", "StuckZones",
         [](json& o) {
             for (json& corner : o["children"]) dropComponent(corner, "stuckcollider");
         },
         "levels/Level03.json: no stuck zone (a solid collider with stuckcollider), so a pinned "
         "character is never freed"},
        {"a zone over everyone's heads", "levels/Level05.json", "Corner5",
         [](json& o) { o["position"][1] = 6.0; },
         "levels/Level05.json: object 'Level05/StuckZones/Corner5': component stuckcollider: "
         "stands where no character reaches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = validateEdited(c.file, [&](json& doc) { forEachNamed(doc, c.object, c.edit); });
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        for (const std::string& l : hewn::test::linesOf(r.out))
            EXPECT_TRUE(l.find("stuck") != std::string::npos) << "another fault: " << l;
    }
}

}  // namespace
