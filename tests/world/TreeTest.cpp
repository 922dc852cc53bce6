// Trees: hits and the fall, revival and its rise, claims per physics step, planting, the respawn
// cycle and its delays, short levels, and the developer reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "WorldScene.h"
#include "characters/Movementparent.h"
#include "platform/core/EngineHost.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "world/Attackorb.h"
#include "world/Treemanager.h"

using namespace hewn;

namespace {

// Follows trees through their life: planted by a Treemanager or by hand, cut block by block
// through Attackorb, moved from the manager's treespawn list to treeused when felled, then revived
// or replaced by respawn(). Most tests call deletetree(), dug() or respawn() directly and run
// frames just where time matters, such as the rise, the crown's fall or the respawn delay. The
// respawn tests that need a given number of attempts first move the engine's shared random
// generator to a fitting draw. Tests that loop over whole levels replace the engine and must then
// load tree5 again from the new one.
class TreeTest : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = test::makeWorldEngine();
    TemplateRef tree5 = engine->resources().loadTemplate("templates/Tree5");

    GameObject& position(Vec3 p, bool withChild) {
        GameObject& o = test::objectAt(*engine, "Pos", p);
        // The child changes how the first planting treats a position: with one it is used up by a
        // single tree, without one it stays in the list and can be drawn again.
        if (withChild) engine->scene().createObject("Marker", &o.transform());
        return o;
    }
    // Positions lie 10 apart along X, starting at 0, so a tree's X tells which position it was
    // planted on.
    std::vector<Ref<Transform>> positions(int n, bool withChildren) {
        std::vector<Ref<Transform>> out;
        for (int i = 0; i < n; ++i)
            out.push_back(
                position({10.0f * static_cast<float>(i), 0, 0}, withChildren).transformRef());
        return out;
    }
    // A manager that starts at the next frame.
    Treemanager& manager(std::vector<Ref<Transform>> treepos, bool withTemplate = true) {
        // Created inactive so that the positions and the template are in place before the manager
        // starts and plants.
        GameObject& o = test::inactiveObject(*engine, "Trees");
        auto& m = o.addComponent<Treemanager>();
        m.treepos = std::move(treepos);
        if (withTemplate) m._alltree = {tree5};
        o.setActive(true);
        return m;
    }
    GameObject& plantByHand(Treemanager& m, Vec3 at) {
        GameObject& root = engine->instantiate(*tree5, Pose{at, Quat::identity()});
        // The manager did not plant this tree, so it is listed here by hand; the tests expect
        // felling to move it from this list to treeused.
        m.treespawn.push_back(root.ref());
        return root;
    }
    static Attackorb& orbOf(GameObject& root) {
        return *root.getComponentInChildren<Attackorb>(true);
    }
    static void fell(Attackorb& orb) {
        // One hit removes one block, and the template's tree has five.
        for (int i = 0; i < 5; ++i) orb.deletetree();
    }
    static int activeBlocks(const Attackorb& orb) {
        // Empty references are skipped, so a lost block counts as gone and does not crash the
        // count.
        return static_cast<int>(std::count_if(orb.tree.begin(), orb.tree.end(),
                                              [](auto& b) { return b && b->activeSelf(); }));
    }
    static bool listed(const std::vector<Ref<GameObject>>& list, const GameObject& o) {
        return std::any_of(list.begin(), list.end(), [&](auto& r) { return r.get() == &o; });
    }
    // Counts over the log's whole history, so a test can tell a warning given once from one
    // repeated at later respawns.
    int warnings() const {
        auto& h = engine->log().history();
        return static_cast<int>(std::count_if(h.begin(), h.end(), [](const std::string& s) {
            return s.find("Treemanager: planted") != std::string::npos;
        }));
    }
};

TEST_F(TreeTest, TheFifthHitFellsAFiveBlockTreeAndTheSixthDoesNothing) {
    Treemanager& m = manager({}, false);
    GameObject& root = plantByHand(m, {5, 0, 0});
    test::frames(*engine, 1);
    Attackorb& orb = orbOf(root);
    Collider& trigger = *orb.gameObject().getComponent<Collider>();

    struct Case {
        int hit;
        bool canhit;
        int blocksLeft;
        bool felled;
    };
    // Each row gives the state after that many hits in total. The loop below adds the missing
    // ones: 1, then 3 more to reach 4, then 1 and 1.
    const Case cases[] = {
        {1, true, 4, false}, {4, true, 1, false}, {5, false, 0, true}, {6, false, 0, true}};
    int done = 0;
    for (const Case& c : cases) {
        while (done < c.hit) {
            orb.deletetree();
            ++done;
        }
        SCOPED_TRACE("hit " + std::to_string(c.hit));
        EXPECT_EQ(orb.canhit, c.canhit);
        EXPECT_EQ(activeBlocks(orb), c.blocksLeft);
        EXPECT_EQ(orb.removedBlocks(), 5 - c.blocksLeft);
        EXPECT_EQ(listed(m.treeused, root), c.felled);
        EXPECT_EQ(listed(m.treespawn, root), !c.felled);
        EXPECT_EQ(m.treeused.size(), c.felled ? 1u : 0u);  // pushed once, not again on hit 6
        EXPECT_EQ(trigger.enabled(), !c.felled);
        EXPECT_EQ(orb.externalcollider->enabled(), !c.felled);
    }
    // The crown has left the last block, which is switched off by now, and hangs from the root, so
    // it can still be seen falling.
    EXPECT_EQ(orb.top->transform().parent(), &root.transform());
    test::frames(*engine, 40);  // the crown tumbles into the ground over 0.6 s
    EXPECT_FLOAT_EQ(orb.top->transform().localPosition().y, -13.5f);
}

TEST_F(TreeTest, ARevivedTreeRisesForPointTwoSecondsBeforeItTakesHits) {
    Treemanager& m = manager({}, false);
    GameObject& root = plantByHand(m, {5, 0, 0});
    test::frames(*engine, 1);
    Attackorb& orb = orbOf(root);
    // Read before felling, to check at the end that the tree rises back to the height it started
    // from.
    const float standHeight = orb.resetpoint.y;
    fell(orb);
    // 15 frames are 0.25 s, less than the crown's 0.6 s fall, so dug() comes in the middle of it
    // and must still put the crown back on the last block.
    test::frames(*engine, 15);

    orb.dug();
    EXPECT_FALSE(orb.canhit);
    EXPECT_FLOAT_EQ(orb.parent->position().y, -20.0f);
    EXPECT_EQ(activeBlocks(orb), 5);
    EXPECT_TRUE(orb.gameObject().getComponent<Collider>()->enabled());
    // Switched on around someone standing in the place it would shove them: on once standing.
    EXPECT_FALSE(orb.externalcollider->enabled());
    Transform& lastPiece = orb.tree.back()->transform().child(0);
    EXPECT_EQ(orb.top->transform().parent(), &lastPiece);
    EXPECT_TRUE(approx(orb.top->transform().localPosition(), Vec3{0, -1.85f, 0}));

    // A character striking every frame of the rise removes nothing.
    auto& cutter = engine->scene().createObject("Cutter").addComponent<Movementparent>();
    // Set directly, so no contact is needed and whether a strike counts depends on the orb alone.
    cutter._orb = orb.ref<Attackorb>();
    for (int f = 0; f < 11; ++f) {  // 0.18 s: still rising
        test::frames(*engine, 1);
        cutter.Killtree();
        ASSERT_FALSE(orb.canhit) << "frame " << f;
    }
    EXPECT_EQ(activeBlocks(orb), 5);
    // Two more frames make 13 in all, about 0.217 s, just past the 0.2 s rise.
    test::frames(*engine, 2);
    EXPECT_TRUE(orb.canhit);
    EXPECT_EQ(orb.removedBlocks(), 0);
    EXPECT_FLOAT_EQ(orb.parent->position().y, standHeight);
    EXPECT_FALSE(lastPiece.gameObject().getComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(orb.parent->gameObject().getComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(orb.externalcollider->enabled());
    // The same call that did nothing during the rise now removes a block, which shows that the
    // earlier strikes were refused and not merely missing their target.
    cutter.Killtree();
    EXPECT_EQ(activeBlocks(orb), 4);
}

TEST_F(TreeTest, AClaimLastsOnePhysicsStepAndTheFirstOfTwoCharactersHoldsIt) {
    Treemanager& m = manager({}, false);
    GameObject& root = plantByHand(m, {0, 0, 0});
    Attackorb& orb = orbOf(root);
    // Two characters just in front of the tree's trigger, both facing it.
    std::vector<Movementparent*> chars;
    // Both stand the same distance from the tree, half a unit to either side of its middle, so
    // both are candidates for the claim.
    for (float x : {-0.5f, 0.5f}) {
        GameObject& c = test::objectAt(*engine, "Character", {x, 1, -1.2f});
        c.addComponent<Rigidbody>().setIsKinematic(true);
        auto& sphere = c.addComponent<SphereCollider>();
        sphere.setIsTrigger(true);
        chars.push_back(&c.addComponent<Movementparent>());
    }
    test::frames(*engine, 3);
    ASSERT_TRUE(orb.attacker);
    const int holders = static_cast<int>(std::count_if(chars.begin(), chars.end(), [&](auto* c) {
        return orb.attacker.get() == &c->gameObject();
    }));
    EXPECT_EQ(holders, 1);
    // The claim is kept on both sides: the orb names its attacker and the character names its orb.
    // The one that lost must not hold the orb either.
    const int claimed = static_cast<int>(
        std::count_if(chars.begin(), chars.end(), [](auto* c) { return bool(c->_orb); }));
    EXPECT_EQ(claimed, 1);

    // With nobody touching it, the next physics tick clears the claim.
    for (auto* c : chars) c->gameObject().setActive(false);
    // Called by hand with no physics step before it, so no contact can renew the claim.
    orb.fixedUpdate();
    EXPECT_FALSE(orb.attacker);
}

TEST_F(TreeTest, EightPositionsWithChildrenAreEachUsedOnce) {
    auto pos = positions(8, true);
    // The list is passed by value, so `pos` still names all eight positions after the manager has
    // emptied its own.
    Treemanager& m = manager(pos);
    EXPECT_TRUE(Treemanager::plantingProblems(m).empty());
    test::frames(*engine, 2);
    EXPECT_EQ(m.treespawn.size(), 8u);
    EXPECT_TRUE(m.treepos.empty());
    // A set drops repeated values, so eight entries mean eight different positions.
    std::set<float> xs;
    for (auto& t : m.treespawn) {
        xs.insert(t->transform().position().x);
        EXPECT_EQ(t->transform().parent(), nullptr);
        EXPECT_EQ(t->transform().rotation(), Quat::identity());
    }
    EXPECT_EQ(xs.size(), 8u);
    for (auto& p : pos) EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_EQ(warnings(), 0);

    // From now on respawn can only revive.
    Attackorb& felled = orbOf(*m.treespawn[0]);
    // Both references are taken before fell(), which takes the tree out of treespawn; after that,
    // index 0 no longer names it.
    GameObject& felledRoot = *m.treespawn[0];
    fell(felled);
    // The first attempt brings the count from 7 back to 8; the second finds the level full and
    // must add nothing.
    test::arrangeRespawnAttempts(*engine, 2);
    m.respawn();
    EXPECT_EQ(m.treespawn.size(), 8u);
    EXPECT_TRUE(m.treeused.empty());
    EXPECT_TRUE(listed(m.treespawn, felledRoot));
    EXPECT_FLOAT_EQ(felled.parent->position().y, -20.0f);  // revived, rising
}

TEST_F(TreeTest, PositionsWithoutChildrenCanTakeSeveralTrees) {
    auto pos = positions(2, false);
    Treemanager& m = manager(pos);
    test::frames(*engine, 1);
    EXPECT_EQ(m.treespawn.size(), 8u);
    EXPECT_EQ(m.treepos.size(), 2u);
    std::multiset<float> xs;
    for (auto& t : m.treespawn) xs.insert(t->transform().position().x);
    EXPECT_EQ(xs.count(0.0f) + xs.count(10.0f), 8u);
    // Eight trees on two positions put at least four on one of them, so this holds for any draw.
    EXPECT_GT(std::max(xs.count(0.0f), xs.count(10.0f)), 1u);
}

TEST_F(TreeTest, RespawnAddsAtMostOneTreePerAttemptUpToEight) {
    struct Case {
        int standing;
        int attempts;
        size_t after;
    };
    // The expected count is standing plus attempts, capped at 8: 5 + 2 gives 7, while 7 + 3 gives
    // 8 and not 10.
    const Case cases[] = {{8, 3, 8}, {7, 3, 8}, {7, 2, 8}, {6, 2, 8},
                          {5, 2, 7}, {5, 3, 8}, {4, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.standing) + " standing, " + std::to_string(c.attempts) +
                     " attempts");
        engine = test::makeWorldEngine();
        tree5 = engine->resources().loadTemplate("templates/Tree5");
        // Twelve positions without children outlast the first planting, so there are more left
        // than the attempts can use.
        Treemanager& m = manager(positions(12, false));
        test::frames(*engine, 2);
        ASSERT_EQ(m.treespawn.size(), 8u);
        while (static_cast<int>(m.treespawn.size()) > c.standing) fell(orbOf(*m.treespawn.back()));
        const size_t positionsBefore = m.treepos.size();
        // Must come right before respawn(): any draw in between would shift the sequence.
        // respawn() draws its next delay first and the number of attempts second, and the helper
        // looks ahead in that order.
        test::arrangeRespawnAttempts(*engine, c.attempts);
        m.respawn();
        // The next check also shows where the new trees come from: the positions shrink by exactly
        // the trees added, so while positions are left the added trees are new ones and not
        // revived ones.
        EXPECT_EQ(m.treespawn.size(), c.after);
        // New plantings use their position up, with or without children.
        EXPECT_EQ(positionsBefore - m.treepos.size(), c.after - static_cast<size_t>(c.standing));
    }
}

TEST_F(TreeTest, EachRespawnComesAfterExactlyFourOrFiveSeconds) {
    std::vector<double> fired;
    // The hook notes the engine time at which each respawn is invoked, so the gaps are measured
    // without looking into the manager.
    engine->routines().onInvoke = [&](const std::string& name) {
        if (name == "respawn") fired.push_back(engine->time().time);
    };
    manager(positions(8, true));
    test::frames(*engine, 1);
    const double started = engine->time().time;
    runEngine(*engine, 80.0);
    // Even if every delay were 5 s, 80 s would hold about 16 respawns, so ten leaves room to spare
    // and gives both delays a chance to turn up.
    ASSERT_GE(fired.size(), 10u);
    std::set<int> seen;
    double previous = started;
    for (double t : fired) {
        const double gap = t - previous;
        const double whole = std::round(gap);
        // Gaps must be whole seconds almost exactly; a delay rounded up to the next frame, or an
        // error that adds up over the cycle, would fail here.
        EXPECT_NEAR(gap, whole, 1e-6);
        EXPECT_TRUE(whole == 4 || whole == 5) << gap;
        seen.insert(static_cast<int>(whole));
        previous = t;
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5}));
}

TEST_F(TreeTest, AShortLevelPlantsWhatItCanAndWarnsOnce) {
    struct Case {
        const char* what;
        int positions;
        bool withTemplate;
        size_t planted;
    };
    const Case cases[] = {{"three used-up positions", 3, true, 3},
                          {"no template", 8, false, 0},
                          {"no position", 0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine = test::makeWorldEngine();
        tree5 = engine->resources().loadTemplate("templates/Tree5");
        Treemanager& m = manager(positions(c.positions, true), c.withTemplate);
        EXPECT_FALSE(Treemanager::plantingProblems(m).empty());
        test::frames(*engine, 1);
        EXPECT_EQ(m.treespawn.size(), c.planted);
        EXPECT_EQ(warnings(), 1);
        // 12 s cover at least two respawns, as two of the longest delays take 10 s. They find
        // nothing to plant or revive, and must neither stop the cycle nor warn again.
        runEngine(*engine, 12.0);  // the cycle goes on without failing
        EXPECT_TRUE(m.isInvoking("respawn"));
        EXPECT_EQ(warnings(), 1);
    }
}

TEST_F(TreeTest, KeyAResetsEveryTreeOnlyWithDeveloperKeys) {
    Treemanager& m = manager({}, false);
    GameObject& felledRoot = plantByHand(m, {0, 0, 0});
    GameObject& cutRoot = plantByHand(m, {10, 0, 0});
    test::frames(*engine, 1);
    Attackorb& felled = orbOf(felledRoot);
    Attackorb& cut = orbOf(cutRoot);
    fell(felled);
    cut.deletetree();
    cut.deletetree();
    auto& input = *engine->system<Input>();

    // The key is held for one frame and released for another, so the second call is a new press
    // and not the first one still held.
    auto pressA = [&] {
        input.injectKey(Key::A, true);
        test::frames(*engine, 1);
        input.injectKey(Key::A, false);
        test::frames(*engine, 1);
    };
    pressA();
    EXPECT_EQ(activeBlocks(felled), 0);
    EXPECT_EQ(activeBlocks(cut), 3);

    // The first press changed nothing; from here on the same key resets both trees, the felled one
    // and the one with two blocks cut.
    EngineHost(*engine).setDevKeys(true);
    pressA();
    EXPECT_EQ(activeBlocks(felled), 5);
    EXPECT_EQ(activeBlocks(cut), 5);
    EXPECT_FALSE(felled.canhit);  // canhit stays as it was until the rise ends
    EXPECT_TRUE(cut.canhit);
    // 13 frames are about 0.217 s, enough for the 0.2 s rise to end and the felled tree to take
    // hits again.
    test::frames(*engine, 13);
    EXPECT_TRUE(felled.canhit);
    EXPECT_EQ(cut.removedBlocks(), 0);
    EXPECT_TRUE(listed(m.treeused, felledRoot));  // the lists are left alone
    EXPECT_TRUE(listed(m.treespawn, cutRoot));
}

}  // namespace
