// Raised ground and the field's edge on the shipped levels. On every raised level the flight of
// stairs stands solid and leads up to the terrace: a finger walks the player up and it stands
// there, rivals walk up to the trees planted there. Nobody leaves the field: the border stops a
// player dragged or knocked at it, and a character that still gets under the ground is put back
// where it last stood. The validator refuses a raised level without working stairs and a level
// without its border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>  // editing the shipped content
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/AiPlayer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "world/Attackorb.h"
#include "world/Stairs.h"
#include "world/Treemanager.h"

namespace {

using hewn::Attackorb;
using hewn::GameObject;
using hewn::Movementparent;
using hewn::Rigidbody;
using hewn::Vec2;
using hewn::Vec3;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;
using nlohmann::json;

constexpr uint32_t kStairsLayer = hewn::layerBit(10);  // what the player's stair rays test
constexpr int kTreeBlockLayer = 12;
// The ground every level stands on: x0, z0, x1, z1, top at y 0.
constexpr float kFieldX0 = -17, kFieldZ0 = -14, kFieldX1 = 17, kFieldZ1 = 26;
// Raised levels: the fifth to the last.
constexpr int kFirstRaised = 4, kLevels = 12;

float horizontalDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool onField(Vec3 p) {
    return p.x >= kFieldX0 && p.x <= kFieldX1 && p.z >= kFieldZ0 && p.z <= kFieldZ1 && p.y > -0.3f;
}

// The flight as the running level has it: where each step's top is, and the terrace it leads to.
struct Flight {
    std::vector<Vec3> tops;  // the middle of each step's top, bottom first
    Vec3 landing;            // on the raised ground, a stride past the last step
};

// A finger held on the play area and dragged toward world points.
class Finger {
  public:
    explicit Finger(GameOnAssets& g) : g_(g) {}

    void toward(Vec3 from, Vec3 target) {
        if (!held_) {
            // The ring goes where the finger lands; the drag comes a frame later.
            g_.press(kAnchor);
            held_ = true;
            g_.step();
            return;
        }
        Vec3 d = target - from;
        d.y = 0;
        const float len = d.length();
        if (len > 1e-3f) d = d * (1 / len);
        g_.move({kAnchor.x + d.x * kDrag, kAnchor.y - d.z * kDrag});
        g_.step();
    }
    void letGo() {
        if (held_) g_.release(kAnchor);
        held_ = false;
        g_.step();
    }

  private:
    static constexpr Vec2 kAnchor{540, 1100};
    static constexpr float kDrag = 120;  // pixels: most of the ring's radius
    GameOnAssets& g_;
    bool held_ = false;
};

class RaisedLevel : public ::testing::TestWithParam<int> {
  protected:
    RaisedLevel() : g(GameSetup{.level = GetParam(), .seed = 1, .prefs = {}, .overrides = {}}) {}

    // Reads the flight with rays from above, as a body standing on it meets it.
    Flight flight() {
        Flight f;
        auto* stairs = g->scene().findObjectOfType<hewn::Stairs>();
        if (!stairs || !stairs->stair) return f;
        hewn::Physics& physics = *g->system<hewn::Physics>();
        const Vec3 first = stairs->stair->position();
        for (int k = 0; k < stairs->noofstair; ++k) {
            Vec3 at = first + Vec3{0, 0, stairs->zoofset * static_cast<float>(k)};
            auto hit = physics.raycast(Vec3{at.x, 5, at.z}, Vec3{0, -1, 0}, 10, kStairsLayer);
            if (!hit) return f;
            f.tops.push_back(hit->point);
        }
        Vec3 past = f.tops.empty() ? first : f.tops.back() + Vec3{0, 0, stairs->zoofset * 1.5f};
        if (auto hit = physics.raycast(Vec3{past.x, 5, past.z}, Vec3{0, -1, 0}, 10))
            f.landing = hit->point;
        return f;
    }

    GameOnAssets g;
};

TEST_P(RaisedLevel, TheStairsStandSolidAndAFingerWalksThePlayerUpToTheTerrace) {
    const Flight f = flight();
    auto* stairs = g->scene().findObjectOfType<hewn::Stairs>();
    ASSERT_NE(stairs, nullptr) << "no flight of stairs";
    ASSERT_GE(stairs->noofstair, 2);
    ASSERT_EQ(f.tops.size(), static_cast<size_t>(stairs->noofstair)) << "a step is missing";
    for (size_t k = 1; k < f.tops.size(); ++k)
        EXPECT_NEAR(f.tops[k].y - f.tops[k - 1].y, stairs->yoffset, 0.01f) << "step " << k;
    // Each step shows.
    int shown = 0;
    for (hewn::MeshRenderer* r : stairs->gameObject().getComponentsInChildren<hewn::MeshRenderer>())
        shown += r->enabled() && r->gameObject().layer() == 10 ? 1 : 0;
    EXPECT_GE(shown, stairs->noofstair);
    // The flight ends level with the raised ground.
    ASSERT_GT(f.landing.y, 0.5f) << "the stairs lead to no raised ground";
    EXPECT_NEAR(f.landing.y, f.tops.back().y, 0.02f);

    // Around whatever stands in the way to the foot of the stairs, then straight up them.
    g.startMatch();
    Movementparent* player = g.movementOf(0);
    ASSERT_NE(player, nullptr);
    hewn::NavMeshPath path = g->system<hewn::Navigation>()->calculatePath(
        player->transform().position(), f.tops.front() - Vec3{0, 0, 1.5f});
    ASSERT_EQ(path.status, hewn::PathStatus::Complete);
    std::vector<Vec3> route(path.corners.begin() + 1, path.corners.end());
    route.push_back(f.landing);
    Finger finger(g);
    size_t next = 0;
    for (int frame = 0; frame < 30 * 60 && next < route.size(); ++frame) {
        const Vec3 at = player->transform().position();
        if (horizontalDistance(at, route[next]) < 0.4f) {
            ++next;
            continue;
        }
        finger.toward(at, route[next]);
    }
    finger.letGo();
    ASSERT_EQ(next, route.size()) << "the player stopped at " << player->transform().position().x
                                  << ", " << player->transform().position().y << ", "
                                  << player->transform().position().z;
    // It stands up there.
    g.seconds(1);
    const Vec3 at = player->transform().position();
    EXPECT_NEAR(at.y, f.landing.y, 0.1f);
    EXPECT_LT(horizontalDistance(at, f.landing), 1.0f);
}

TEST_P(RaisedLevel, RivalsWalkUpToTheTreesPlantedOnTheTerrace) {
    auto* trees = g->scene().findObjectOfType<hewn::Treemanager>();
    ASSERT_NE(trees, nullptr);
    float raised = 0;
    for (const auto& p : trees->treepos) raised = std::max(raised, p->position().y);
    for (const auto& t : trees->treespawn) raised = std::max(raised, t->transform().position().y);
    ASSERT_GT(raised, 0.5f) << "no planting position on raised ground";
    auto up = [&](Vec3 p) { return p.y > raised - 0.1f; };
    // Only the terrace's positions and trees are left to the rivals.
    auto low = [&](const auto& r) { return !r || !up(r->position()); };
    std::erase_if(trees->treepos, low);
    std::erase_if(trees->treespawn, [&](const hewn::Ref<GameObject>& t) {
        return !t || !up(t->transform().position());
    });
    for (int i = 0; i < 5 && trees->treespawn.empty(); ++i) trees->respawn();
    ASSERT_FALSE(trees->treespawn.empty()) << "no tree grows on the terrace";
    g.seconds(1);
    // Each stands on the terrace: its lowest block rests on the top.
    hewn::Physics& physics = *g->system<hewn::Physics>();
    for (const auto& t : trees->treespawn) {
        const Vec3 at = t->transform().position();
        auto bottom = physics.raycast(Vec3{at.x, raised - 0.2f, at.z}, Vec3::up(), 1,
                                      hewn::layerBit(kTreeBlockLayer));
        ASSERT_TRUE(bottom.has_value()) << "a tree on the terrace has no block at its foot";
        EXPECT_NEAR(bottom->point.y, raised, 0.05f);
    }

    g.startMatch();
    Attackorb* reached = nullptr;
    hewn::AiPlayer* by = nullptr;
    for (int frame = 0; frame < 40 * 60 && !reached; ++frame) {
        g.step();
        for (const auto& t : trees->treespawn) {
            if (!t || !up(t->transform().position())) continue;
            Attackorb* orb = t->getComponentInChildren<Attackorb>();
            GameObject* attacker = orb ? orb->attacker.get() : nullptr;
            by = attacker ? attacker->getComponent<hewn::AiPlayer>() : nullptr;
            if (by) {
                reached = orb;
                break;
            }
        }
    }
    ASSERT_NE(reached, nullptr) << "no rival reached a tree on the terrace";
    EXPECT_TRUE(up(by->transform().position())) << "claimed from below";
}

// The player 2 m inside one edge of the field, with a clear run at it.
struct Edge {
    const char* name;
    Vec3 from;
    Vec3 out;
};
constexpr Edge kEdges[] = {
    {"north", {-12, 0, 24}, {0, 0, 1}},
    {"south", {-12, 0, -12}, {0, 0, -1}},
    {"east", {15, 0, -6}, {1, 0, 0}},
    {"west", {-15, 0, -6}, {-1, 0, 0}},
};

class FieldEdge : public ::testing::Test {
  protected:
    void SetUp() override {
        g.startMatch();
        player = g.movementOf(0);
        ASSERT_NE(player, nullptr);
        body = player->gameObject().getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
    }
    void placeAt(Vec3 p) {
        body->setPosition(p);
        body->setVelocity(Vec3::zero());
        g.step();
    }
    // Whether the player stays on the field for `seconds`, each frame after `frame` runs.
    bool staysOnField(double seconds, const std::function<void()>& frame) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            frame();
            if (!onField(player->transform().position())) return false;
        }
        return true;
    }
    float toEdge(const Edge& e) const {
        const Vec3 p = player->transform().position();
        return e.out.z > 0   ? kFieldZ1 - p.z
               : e.out.z < 0 ? p.z - kFieldZ0
               : e.out.x > 0 ? kFieldX1 - p.x
                             : p.x - kFieldX0;
    }

    GameOnAssets g;
    Movementparent* player = nullptr;
    Rigidbody* body = nullptr;
};

// Dragged at the edge, or knocked down while sliding at it as a heavier body's knock leaves it.
TEST_F(FieldEdge, APlayerDraggedOrKnockedAtTheEdgeStaysOnTheField) {
    for (const bool knocked : {false, true}) {
        for (const Edge& e : kEdges) {
            SCOPED_TRACE(std::string(e.name) + (knocked ? ", knocked" : ", dragged"));
            placeAt(e.from);
            Finger finger(g);
            if (knocked) player->ishit();
            int frame = 0;
            EXPECT_TRUE(staysOnField(3, [&] {
                const Vec3 at = player->transform().position();
                // A heavier body keeps shoving for a moment; the player brakes once it stops.
                if (knocked && frame++ < 30) body->setVelocity(e.out * 8);
                if (knocked)
                    g.step();
                else
                    finger.toward(at, at + e.out);
            }));
            finger.letGo();
            EXPECT_LT(toEdge(e), 1.0f) << "never got to the edge";
            g.seconds(2);  // up again
        }
    }
}

// A character pushed under the field is back where it stood within a few frames, standing still.
class UnderTheField : public ::testing::TestWithParam<size_t> {};

TEST_P(UnderTheField, ACharacterThatFallsUnderTheGroundIsPutBackWhereItStood) {
    GameOnAssets g(GameSetup{.level = kFirstRaised, .seed = 1, .prefs = {}, .overrides = {}});
    g.startMatch();
    g.seconds(2);
    Movementparent* who = g.movementOf(GetParam());
    ASSERT_NE(who, nullptr);
    auto* body = who->gameObject().getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    const Vec3 stood = who->transform().position();
    ASSERT_GT(stood.y, -0.1f);
    body->setPosition(stood + Vec3{0, -5, 0});
    int frames = 0;
    while (who->transform().position().y < -0.1f && frames < 60) {
        g.step();
        ++frames;
    }
    EXPECT_LE(frames, 3) << "still under the ground";
    EXPECT_LT(horizontalDistance(who->transform().position(), stood), 0.5f);
    EXPECT_LT(body->velocity().length(), 0.5f);
    g.seconds(1);
    EXPECT_GT(who->transform().position().y, -0.1f) << "fell again";
}

INSTANTIATE_TEST_SUITE_P(Shipped, UnderTheField, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Player" : "Rival"; });

// The shipped content with one level edited, run through hewn validate.
hewn::test::HewnRun validateLevel(int level, const std::function<void(json& children)>& edit) {
    char name[32];
    std::snprintf(name, sizeof name, "levels/Level%02d.json", level + 1);
    return hewn::test::validateEdited(name, [&](json& doc) { edit(doc["object"]["children"]); });
}

json& child(json& children, const std::string& name) {
    for (json& c : children)
        if (c.value("name", "") == name) return c;
    throw std::runtime_error("no " + name);
}

void removeNamed(json& children, const std::string& name) {
    for (size_t i = children.size(); i-- > 0;)
        if (children[i].value("name", "") == name) children.erase(i);
}

TEST(FieldContent, ValidateRefusesRaisedGroundWithoutWorkingStairsAndAFieldWithoutItsBorder) {
    struct Case {
        const char* what;
        int level;
        std::function<void(json&)> edit;
        const char* line;
    };
    const Case cases[] = {
        {"stairs missing", kFirstRaised, [](json& c) { removeNamed(c, "Stairs"); },
         "levels/Level05.json: trees are planted 0.80 m above the field, but no Stairs lead up "
         "there"},
        {"stairs switched off", kFirstRaised + 1,
         [](json& c) { child(c, "Stairs")["active"] = false; },
         "levels/Level06.json: object 'Level06/Stairs': component Stairs: is switched off, so no "
         "stair is built"},
        {"stair off the stairs layer", kFirstRaised + 2,
         [](json& c) { child(c, "Stairs")["children"][1]["layer"] = 0; },
         "levels/Level07.json: object 'Level07/Stairs': component Stairs: field 'stair': 'Step' "
         "has no solid box on the stairs layer (10), so nobody climbs it"},
        {"flight too short", kLevels - 1,
         [](json& c) { child(c, "Stairs")["components"][0]["noofstair"] = 3; },
         "levels/Level12.json: object 'Level12/Stairs': component Stairs: field 'noofstair': the "
         "flight ends 0.48 m above the field, short of the 0.80 m where trees are planted"},
        {"border missing", 0, [](json& c) { removeNamed(c, "Border"); },
         "levels/Level01.json: no wall along the field's north, south, east, west edge, so "
         "characters walk or are knocked off the world"},
        {"a wall missing", 1, [](json& c) { removeNamed(child(c, "Border")["children"], "East"); },
         "levels/Level02.json: no wall along the field's east edge, so characters walk or are "
         "knocked off the world"},
        {"nothing puts back", 2, [](json& c) { child(c, "Border").erase("components"); },
         "levels/Level03.json: no Fieldguard, so a character that falls under the field falls "
         "for ever"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = validateLevel(c.level, c.edit);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RaisedLevel, ::testing::Range(kFirstRaised, kLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
