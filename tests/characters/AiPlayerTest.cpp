// The rival's controller: registration, tree choice, halting, the delivery decision, the walk
// to its house, the fall, the match end and the chase.
#include <gtest/gtest.h>

#include <string>

#include "characters/AiPlayer.h"
#include "characters/CharacterScene.h"
#include "characters/PlayerMovement.h"
#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/EngineHost.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "world/Treemanager.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Stands in front of a tree and renews its claim every tick.
class Cutter : public Movementparent {};

// A ground with navigation, a tree list that the test fills by hand, and rivals wired to both.
// Tests that need paths place their trees or house first, then call buildMesh, and create the
// rival last.
struct RivalScene : CharacterScene {
    Treemanager* trees = nullptr;
    Navigation* nav = nullptr;

    RivalScene() {
        nav = &addNavigation(*engine);
        ground();
        // No templates or positions: the manager plants nothing, the test lists its own trees.
        GameObject& holder = object("trees", {});
        holder.setActive(false);
        trees = &holder.addComponent<Treemanager>();
    }
    void buildMesh() {
        auto& surface = object("surface", {}).addComponent<NavMeshSurface>();
        surface.agentRadius = 0.4f;
        ASSERT_TRUE(surface.buildNavMesh());
    }
    // Lists the tree as well as building it, which puts it among those a rival can choose. A tree
    // made with tree() alone is not in the list and can only be met on the way.
    Attackorb& standingTree(Vec3 at) {
        Attackorb& orb = tree(at);
        // The list holds the tree object, which is the parent of the orb.
        trees->treespawn.push_back(orb.transform().parent()->gameObject().ref());
        return orb;
    }
    AiPlayer& rival(Vec3 feet, float yaw = 0) {
        return character<AiPlayer>("rival", feet, yaw, [&](AiPlayer& r) {
            r._treemanager = trees->ref<Treemanager>();
            r.threshhold = 1.5f;
            r.floorthreshhold = 1;
            auto& agent = r.gameObject().addComponent<NavMeshAgent>();
            agent.speed = 4;
            agent.radius = 0.4f;
            // A character's transform sits kPivot above its feet, so the agent has to carry it at
            // that height over the mesh.
            agent.baseOffset = kPivot;
            GameObject& model = object("model", feet, &r.transform());
            auto& a = model.addComponent<Animator>();
            a.controller = "characters/animators/Character";
            r.anim = a.ref<Animator>();
        });
    }
    NavMeshAgent& agent(AiPlayer& r) { return *r.gameObject().getComponent<NavMeshAgent>(); }
    Animator& anim(AiPlayer& r) { return *r.anim; }
};

// Leaves out height, since a character's position is its pivot and not its feet: (0, 5, 0) and (3,
// 0, 4) are 5 apart.
float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

TEST(AiPlayer, RegistersOnTheScoreboardWhenCreated) {
    TempDir dir;  // outlives the engine, whose store saves into it to the end
    CharacterScene s;
    EngineHost(*s.engine).setPrefs(
        std::make_unique<Prefs>(dir.path / "prefs.json", &s.engine->log()));
    GameObject& holder = s.object("manager", {});
    // Inactive while its fields are set, so that the manager starts with its level list and time
    // in place; the rivals come after it because they register as they are created.
    holder.setActive(false);
    auto& manager = holder.addComponent<Gamemanager>();
    manager._Levelname = {"characters/templates/Empty"};
    manager.leveltime = {60};
    manager.creatives = true;
    holder.setActive(true);
    auto& first = s.character<AiPlayer>("first", {0, 0, 0});
    auto& second = s.character<AiPlayer>("second", {3, 0, 0});
    ASSERT_EQ(manager._allcharcter.size(), 2u);
    EXPECT_EQ(manager._allcharcter[0].character.get(), &first.gameObject());
    EXPECT_EQ(manager._allcharcter[1].character.get(), &second.gameObject());
    EXPECT_EQ(manager._allcharcter[1].count, 0);
    EXPECT_EQ(first._manger.get(), &manager);
}

TEST(AiPlayer, PicksOnlyATreeNobodyIsCutting) {
    RivalScene s;
    Attackorb& busy = s.standingTree({-6, 0, 6});
    Attackorb& free = s.standingTree({6, 0, 6});
    s.character<Cutter>("cutter", {-6, 0, 5});
    s.buildMesh();
    // Gives the cutter its ticks to claim the tree before the rival draws for the first time.
    s.ticks(2);
    ASSERT_NE(busy.attacker.get(), nullptr);
    auto& r = s.rival({0, 0, -6});
    // A draw of the busy tree is thrown away and the next frame draws again.
    int frames = 0;
    for (int round = 0; round < 20; ++round) {
        // Forces a fresh choice each round. The limit of 50 frames ends a round in which the free
        // tree is never drawn.
        r._state = aistate::findtree;
        for (int f = 0; f < 50 && r._state == aistate::findtree; ++f, ++frames) s.run(1);
        ASSERT_EQ(r._state, aistate::movetree);
        EXPECT_EQ(r._orbtoact.get(), &free);
        EXPECT_TRUE(approx(s.agent(r).destination(), free.transform().parent()->position(), 0.3f));
    }
    // Twenty rounds take at least 20 frames, one each, if the busy tree is never drawn. With both
    // trees equally likely a round takes two on average, about 40 in all, so more than 25 shows
    // that draws were repeated.
    EXPECT_GT(frames, 25);  // some frames drew the busy tree
    EXPECT_TRUE(s.anim(r).getBool("Move"));
    EXPECT_FALSE(s.anim(r).getBool("Attack"));
}

TEST(AiPlayer, WithoutStandingTreesKeepsLooking) {
    RivalScene s;
    auto& r = s.rival({0, 0, 0});
    s.run(30);
    EXPECT_EQ(r._state, aistate::findtree);
}

TEST(AiPlayer, WalksToATreeAndHaltsThereWhileSwinging) {
    RivalScene s;
    Attackorb& orb = s.standingTree({4, 0, 4});
    s.buildMesh();
    auto& r = s.rival({-4, 0, -4});
    bool halted = false;
    // Checked frame by frame, so that distance, agent and animator are read in the very frame the
    // rival halts. The way is about 11.3 units, under 3 seconds at speed 4; the frame limit only
    // ends a walk that never arrives.
    for (int f = 0; f < 600 && !halted; ++f) {
        s.run(1);
        if (r._state == aistate::none) {
            halted = true;
            EXPECT_LT(flatDistance(r.transform().position(), orb.transform().parent()->position()),
                      r.threshhold);
            EXPECT_TRUE(s.agent(r).isStopped());
            EXPECT_FALSE(s.anim(r).getBool("Move"));
            EXPECT_TRUE(s.anim(r).getBool("Attack"));
        }
    }
    EXPECT_TRUE(halted);
    EXPECT_EQ(r._orb.get(), &orb);
}

// Halting takes more than being near: the tree is 1 unit away, inside the threshhold of 1.5, but
// with its collider off the rival cannot meet it and does not swing, so it stays in movetree.
TEST(AiPlayer, NearButNotSwingingKeepsWalking) {
    RivalScene s;
    Attackorb& orb = s.standingTree({0, 0, 1});
    orb.gameObject().getComponent<BoxCollider>()->setEnabled(false);
    auto& r = s.rival({0, 0, 0});
    s.run(5);
    ASSERT_EQ(r._state, aistate::movetree);
    EXPECT_EQ(r._orbtoact.get(), &orb);
    s.run(20);
    EXPECT_EQ(r._state, aistate::movetree);
}

// Each decision draws a number from 15 to 19 and delivers when the logs reach it. With 17 logs the
// draws 15, 16 and 17 are met, three of five, hence 0.6; 14 logs never suffice and 19 always do.
TEST(AiPlayer, DeliveryAppetiteIsDrawnFromFifteenToNineteen) {
    RivalScene s;
    Attackorb& felled = s.standingTree({10, 0, 10});
    felled.canhit = false;  // cut down, by whoever
    auto& r = s.rival({0, 0, 0});
    s.trees->treespawn.clear();  // nothing to walk to next
    struct Case {
        int logs;
        double share;
    };
    const int draws = 3000;
    for (const Case& c : {Case{14, 0}, Case{15, 0.2}, Case{16, 0.4}, Case{17, 0.6}, Case{18, 0.8},
                          Case{19, 1}, Case{25, 1}}) {
        int deliver = 0;
        for (int i = 0; i < draws; ++i) {
            r.logindex = c.logs;
            // The decision is due both on the way to a tree and while halted at one, so the draws
            // alternate between the two states.
            r._state = i % 2 ? aistate::movetree : aistate::none;
            r._orbtoact = felled.ref<Attackorb>();
            // Called directly instead of running a frame, so that each pass makes exactly one
            // decision from the state just set.
            r.update();
            ASSERT_TRUE(r._state == aistate::findboard || r._state == aistate::findtree);
            if (r._state == aistate::findboard) ++deliver;
        }
        // The standard deviation of a share over 3000 draws is at most about 0.009, so 0.03 leaves
        // more than three of them.
        EXPECT_NEAR(deliver / double(draws), c.share, 0.03) << c.logs << " logs";
    }
    EXPECT_TRUE(s.engine->log().contains("find"));
}

TEST(AiPlayer, WalksToItsHouseApproachPoint) {
    RivalScene s;
    Newhouse& house = s.house({8, 0, 0}, 10);
    s.buildMesh();
    auto& r = s.rival({-6, 0, 0});
    r._newhouse = house.ref<Newhouse>();
    r._state = aistate::findboard;
    s.run(1);
    EXPECT_EQ(r._state, aistate::placeboard);
    EXPECT_TRUE(approx(s.agent(r).destination(), house.Aipos->position(), 0.3f));
    EXPECT_TRUE(s.anim(r).getBool("Move"));
    // The way is at most about 14 units, 3.5 seconds at speed 4, so the rival has arrived and
    // stood for a while by the checks. Arriving alone does not end placeboard.
    s.runSeconds(6);
    EXPECT_EQ(r._state, aistate::placeboard);
    EXPECT_LT(flatDistance(r.transform().position(), house.Aipos->position()), 1);
    EXPECT_FALSE(s.anim(r).getBool("Move"));
}

TEST(AiPlayer, OnTheWayToDeliverTurnsToATreeInFront) {
    RivalScene s;
    auto& r = s.rival({0, 0, 0});
    r._state = aistate::placeboard;
    // Not in the tree list, so the rival can only have it from meeting it in front, not from a
    // draw.
    Attackorb& orb = s.tree({0, 0, 1});
    s.ticks(1);
    s.run(1);
    EXPECT_EQ(r._orbtoact.get(), &orb);
    // At 1 unit the tree is already within the threshhold, so the rival may have halted in the
    // same frame.
    EXPECT_TRUE(r._state == aistate::movetree || r._state == aistate::none);
}

TEST(AiPlayer, CrossingItsHouseDeliversThenReturnsToTrees) {
    RivalScene s;
    Newhouse& house = s.house({0, 0, 0}, 20);
    auto& r = s.rival({0, 0, 12});
    r._newhouse = house.ref<Newhouse>();
    s.give(r, 3);
    r._state = aistate::movetree;
    // Set down inside the house in movetree, not placeboard: crossing it delivers whatever the
    // rival was about to do.
    r.transform().setPosition({0, CharacterScene::kPivot, 0});
    s.ticks(3);
    EXPECT_EQ(r.logindex, 0);
    EXPECT_EQ(r._state, aistate::movetree);
    // The third tick leaves no logs but does not yet change the state; the next one, with nothing
    // left to lay, sends the rival back to the trees.
    s.ticks(1);
    EXPECT_EQ(r._state, aistate::findtree);
    EXPECT_EQ(house.index, 3);
}

TEST(AiPlayer, KnockedDownDropsEverythingThenLooksForANewTree) {
    RivalScene s;
    s.standingTree({6, 0, 6});
    s.buildMesh();
    auto& r = s.rival({-6, 0, -6});
    s.give(r, 4);
    r._state = aistate::placeboard;
    r.ishit();
    EXPECT_TRUE(r.isfall);
    EXPECT_EQ(r.logindex, 0);
    EXPECT_EQ(r._state, aistate::findtree);
    EXPECT_TRUE(s.engine->log().contains("fall"));
    EXPECT_FALSE(s.anim(r).getBool("Move"));
    s.run(1);
    EXPECT_TRUE(s.anim(r).isInState("Hit"));
    EXPECT_TRUE(s.agent(r).isStopped());
    // The two waits bracket a fall of about two seconds: after 1.9 the rival is still down, with
    // findtree set but not acted on, and 0.2 later it is up and already walking to a tree.
    s.runSeconds(1.9);
    EXPECT_EQ(r._state, aistate::findtree);
    s.runSeconds(0.2);
    EXPECT_FALSE(r.isfall);
    EXPECT_EQ(r._state, aistate::movetree);
}

TEST(AiPlayer, MatchEndHaltsTheRivalWhereItStands) {
    RivalScene s;
    s.standingTree({6, 0, 6});
    s.buildMesh();
    auto& r = s.rival({-6, 0, -6});
    s.runSeconds(0.5);
    ASSERT_EQ(r._state, aistate::movetree);
    r.gamestop();
    EXPECT_TRUE(r.isfall);
    EXPECT_EQ(r._state, aistate::none);
    EXPECT_TRUE(s.agent(r).isStopped());
    EXPECT_FALSE(s.agent(r).hasPath());
    Vec3 at = r.transform().position();
    // Longer than the two seconds a knocked-down rival lies, so this also shows that the match
    // end, which sets isfall too, is not followed by getting up.
    s.runSeconds(3);
    EXPECT_LT(flatDistance(r.transform().position(), at), 0.3f);
    EXPECT_EQ(r._state, aistate::none);
}

TEST(AiPlayer, DeveloperKeyFSendsTheRivalsAfterThePlayer) {
    for (bool devKeys : {true, false}) {
        RivalScene s;
        EngineHost(*s.engine).setDevKeys(devKeys);
        s.buildMesh();
        auto& player = s.character<PlayerMovement>("player", {6, 0, 0});
        auto& r = s.rival({-6, 0, 0});
        s.input->injectKey(Key::F, true);
        s.run(1);
        // Released after a single frame, so the chase that follows rests on one press and not on a
        // held key.
        s.input->injectKey(Key::F, false);
        EXPECT_EQ(r._state == aistate::findplayer, devKeys);
        if (!devKeys) continue;
        EXPECT_TRUE(approx(s.agent(r).destination(), player.transform().position(), 0.5f));
        // With no trees listed, the rival stays in findtree once the chase has ended near the
        // player.
        for (int f = 0; f < 600 && r._state == aistate::findplayer; ++f) s.run(1);
        EXPECT_EQ(r._state, aistate::findtree);
        EXPECT_LT(flatDistance(r.transform().position(), player.transform().position()), 2.1f);
    }
}
