// The shared character behaviour: claims, strikes, the stack, deliveries, knock-downs and falls.
#include <gtest/gtest.h>

#include <vector>

#include "characters/CharacterScene.h"
#include "characters/Checknoofhit.h"
#include "characters/PlayerMovement.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// The base behaviour alone, with the two hooks a claim calls counted.
class Probe : public Movementparent {
  public:
    // Goes up once per Sweephammer call. A held tree brings one call in each physics tick, which
    // the test with two characters at one tree relies on.
    int sweeps = 0;
    Attackorb* stoppedAt = nullptr;
    void Sweephammer() override { ++sweeps; }
    void Stopmoving(Attackorb& orb) override { stoppedAt = &orb; }
};

// Counts the logs open to pickup. A log with collect set is left out, which covers carried logs as
// well as those still popping out or dropped less than a second ago.
int freeLogs(Scene& scene) {
    int n = 0;
    for (auto* item : scene.findObjectsOfType<characters::Log>())
        if (!item->collect) ++n;
    return n;
}

}  // namespace

// All four trees touch the character, so direction alone decides. The trigger is 1.5 wide and the
// capsule radius is 0.4: the tree at (0.9, 0, 0.9) has its nearest corner at (0.15, 0.15), about
// 0.21 away. The tree at (1, 0, 0) lies at a right angle to the heading, and a forward part of
// exactly 0 does not count as in front.
TEST(CharacterBase, ClaimsOnlyATreeStrictlyInFront) {
    struct Case {
        const char* where;
        Vec3 tree;
        bool claimed;
    };
    for (const Case& c :
         {Case{"in front", {0, 0, 1}, true}, Case{"ahead and aside", {0.9f, 0, 0.9f}, true},
          Case{"exactly beside", {1, 0, 0}, false}, Case{"behind", {0, 0, -1}, false}}) {
        CharacterScene s;
        s.ground();
        auto& probe = s.character<Probe>("probe", {0, 0, 0});
        Attackorb& orb = s.tree(c.tree);
        s.ticks(3);
        EXPECT_EQ(probe._orb.get() == &orb, c.claimed) << c.where;
        EXPECT_EQ(probe.sweeps > 0, c.claimed) << c.where;
        EXPECT_EQ(probe.stoppedAt == &orb, c.claimed) << c.where;
    }
}

// The characters stand 1.2 apart, more than their two radii of 0.4 together, so they do not
// collide, yet both reach the trigger, whose near face is at z = 0.25.
TEST(CharacterBase, TreeHeldByAnotherCharacterThisTickIsNotClaimed) {
    CharacterScene s;
    s.ground();
    auto& first = s.character<Probe>("first", {-0.6f, 0, 0});
    auto& second = s.character<Probe>("second", {0.6f, 0, 0});
    s.tree({0, 0, 1});
    s.ticks(5);
    // Whoever is handled first in a tick holds the tree for that tick; the other does not swing.
    EXPECT_EQ(first.sweeps + second.sweeps, 5);
}

// yvalue (0.3 in this scene) spaces the logs of a row along local x, and zvalue (0.4) spaces the
// rows along z. Log 10 sits at 9 * 0.3 = 2.7; log 11 starts the second row at x = 0, z = 0.4.
TEST(CharacterBase, StackSlotsGoInRowsOfTen) {
    CharacterScene s;
    s.ground();
    auto& probe = s.character<Probe>("probe", {0, 0, 0});
    s.give(probe, 11);
    ASSERT_EQ(probe.logindex, 11);
    ASSERT_EQ(probe._alllogs.size(), 11u);
    struct Slot {
        int log;  // counted from 1
        Vec3 local;
    };
    for (const Slot& slot :
         {Slot{1, {0, 0, 0}}, Slot{10, {9 * 0.3f, 0, 0}}, Slot{11, {0, 0, 0.4f}}}) {
        Transform& t = *probe._alllogs[static_cast<size_t>(slot.log - 1)];
        EXPECT_EQ(t.parent(), probe.loginitpoint.get()) << "log " << slot.log;
        EXPECT_TRUE(approx(t.localPosition(), slot.local)) << "log " << slot.log;
        EXPECT_TRUE(t.gameObject().getComponent<characters::Log>()->collect);
    }
    // The slot markers are gone once the logs sit in their slots.
    EXPECT_EQ(probe.loginitpoint->childCount(), 11);
}

// Both capsules reach the log: it is about 0.78 away on the ground plane, within 0.6 + 0.4 = 1.0.
// They stand 1.0 apart, so they do not touch each other.
TEST(CharacterBase, FreeLogTouchedByTwoCharactersInOneTickGoesToOne) {
    CharacterScene s;
    s.ground();
    auto& a = s.character<Probe>("a", {-0.5f, 0, 0});
    auto& b = s.character<Probe>("b", {0.5f, 0, 0});
    s.freeLog({0, 1, -0.6f});
    s.ticks(1);
    EXPECT_EQ(a.logindex + b.logindex, 1);
    EXPECT_EQ(a._alllogs.size() + b._alllogs.size(), 1u);
}

TEST(CharacterBase, DeliversOneLogPerPhysicsTickAfterTheFirstWait) {
    CharacterScene s;
    s.ground();
    Newhouse& house = s.house({0, 0, 0}, 30);
    // Loads up at z = 10, outside the zone that reaches 2 units from the house, so that nothing is
    // delivered while give runs its frames.
    auto& probe = s.character<Probe>("probe", {0, 0, 10});
    probe._newhouse = house.ref<Newhouse>();
    probe._timetobuild = 0.09f;  // runs out in the fifth tick of 0.02 s
    s.give(probe, 20);
    probe.transform().setPosition({0, CharacterScene::kPivot, 0});
    std::vector<int> carried;
    // The cap of 60 ticks ends the loop if deliveries stall; the size check below then fails.
    while (probe.logindex > 0 && carried.size() < 60) {
        s.ticks(1);
        carried.push_back(probe.logindex);
    }
    // The first-ever wait, then one delivery in every tick.
    ASSERT_EQ(carried.size(), 24u);
    // Ticks 0 to 3 only wait. Tick 4 delivers the first log and leaves 23 - 4 = 19; tick 23 leaves
    // none.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(carried[i], 20) << "tick " << i;
    for (size_t i = 4; i < 24; ++i) EXPECT_EQ(carried[i], static_cast<int>(23 - i)) << "tick " << i;
    // index is already 20 when the last log leaves the stack. The tiles are checked a second
    // later, once the flights have landed.
    EXPECT_EQ(house.index, 20);
    s.runSeconds(1);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(house.floor[size_t(i)]->activeSelf(), i < 20) << "tile " << i;
    EXPECT_TRUE(probe._alllogs.empty());
}

TEST(CharacterBase, DeliveryPulsesComeAtMostOncePerWindow) {
    CharacterScene s;
    s.ground();
    std::vector<double> heavy;
    // Only heavy pulses are recorded, so other kinds cannot shorten the measured gaps.
    s.haptics->setRumbleSink([&](HapticKind k, const Haptics::Pulse&) {
        if (k == HapticKind::Heavy) heavy.push_back(s.engine->time().time);
    });
    Newhouse& house = s.house({0, 0, 0}, 30);
    auto& probe = s.character<Probe>("probe", {0, 0, 10});
    probe._newhouse = house.ref<Newhouse>();
    probe.ishaptic = true;
    s.give(probe, 20);
    probe.transform().setPosition({0, CharacterScene::kPivot, 0});
    s.runSeconds(1.5);
    ASSERT_EQ(house.index, 20);
    // 20 arrivals over about 0.4 s: three pulses, each more than 0.15 s after the last.
    ASSERT_GE(heavy.size(), 2u);
    EXPECT_LE(heavy.size(), 3u);
    for (size_t i = 1; i < heavy.size(); ++i) EXPECT_GT(heavy[i] - heavy[i - 1], 0.15);
}

// Makefloor is called directly, with the character outside the zone, so exactly three deliveries
// are tried. The first two use up the two tiles; the third lowers logindex but leaves its log in
// the stack. From 4 logs that gives a count of 4 - 3 = 1 and a list of 4 - 2 = 2.
TEST(CharacterBase, FullHouseLowersTheCountAndKeepsTheLog) {
    CharacterScene s;
    s.ground();
    Newhouse& house = s.house({0, 0, 0}, 2);
    auto& probe = s.character<Probe>("probe", {0, 0, 10});
    probe._newhouse = house.ref<Newhouse>();
    s.give(probe, 4);
    probe.Makefloor(house);
    probe.Makefloor(house);
    probe.Makefloor(house);
    EXPECT_EQ(probe.logindex, 1);
    EXPECT_EQ(probe._alllogs.size(), 2u);
}

TEST(CharacterBase, CollisionKnocksDownTheCharacterCarryingFewer) {
    struct Case {
        int left, right;
        bool leftFalls, rightFalls;
    };
    for (const Case& c :
         {Case{3, 5, true, false}, Case{5, 3, false, true}, Case{4, 4, false, false}}) {
        CharacterScene s;
        s.ground();
        auto& left = s.character<PlayerMovement>("left", {-3, 0, 0}, 90,
                                                 [](PlayerMovement& p) { p.ishaptic = true; });
        auto& right = s.character<Probe>("right", {3, 0, 0}, -90);
        s.give(left, c.left);
        s.give(right, c.right);
        // Read after the logs are handed out, so that only pulses from the collision onward are
        // counted.
        int heavyBefore = s.haptics->count(HapticKind::Heavy);
        // The capsules are now 0.75 apart, less than the 0.8 of their two radii, so they overlap.
        right.transform().setPosition({-2.25f, CharacterScene::kPivot, 0});
        s.ticks(2);
        // The winner steps away so that it cannot pick up what the other dropped.
        Movementparent& winner = c.leftFalls ? static_cast<Movementparent&>(right) : left;
        if (c.leftFalls || c.rightFalls)
            winner.transform().setPosition({10, CharacterScene::kPivot, 10});
        std::string label = std::to_string(c.left) + " against " + std::to_string(c.right);
        EXPECT_EQ(left.isfall, c.leftFalls) << label;
        EXPECT_EQ(right.isfall, c.rightFalls) << label;
        EXPECT_TRUE(s.engine->log().contains("hits1")) << label;
        EXPECT_EQ(s.haptics->count(HapticKind::Heavy), heavyBefore + 1) << label;
        // Dropped logs stay closed to pickup for one second, so none is free yet.
        EXPECT_EQ(freeLogs(s.scene()), 0) << label;
        int dropped = c.leftFalls ? c.left : c.rightFalls ? c.right : 0;
        // On a tie this names the right character, but dropped is 0 and the block below is
        // skipped.
        Movementparent& faller = c.leftFalls ? static_cast<Movementparent&>(left) : right;
        if (dropped > 0) {
            EXPECT_EQ(faller.logindex, 0) << label;
            EXPECT_TRUE(faller._alllogs.empty()) << label;
            s.runSeconds(1.05);
            EXPECT_EQ(freeLogs(s.scene()), dropped) << label;
            EXPECT_TRUE(faller.isfall) << label;
            // Brings the time since the hit to just over 2.05 s, past the two seconds a knock-down
            // lasts.
            s.runSeconds(1);
            EXPECT_FALSE(faller.isfall) << label;
        }
    }
}

TEST(CharacterBase, DownCharacterIgnoresTreesLogsAndItsHouse) {
    CharacterScene s;
    s.ground();
    Newhouse& house = s.house({0, 0, 0}, 10);
    auto& probe = s.character<Probe>("probe", {0, 0, 0});
    probe._newhouse = house.ref<Newhouse>();
    probe._timetobuild = 5;
    // Comes before any frame runs and before the tree and the log exist, so nothing can be
    // claimed, picked up or counted down first.
    probe.ishit();
    Attackorb& orb = s.tree({0, 0, 1});
    s.freeLog({0, 1, -0.9f});
    s.runSeconds(1.9);
    EXPECT_TRUE(probe.isfall);
    EXPECT_EQ(probe.sweeps, 0);
    EXPECT_EQ(probe.logindex, 0);
    // The build wait stands still during the fall, although the character is inside its house
    // zone.
    EXPECT_FLOAT_EQ(probe._timetobuild, 5);
    s.runSeconds(0.2);
    EXPECT_FALSE(probe.isfall);
    EXPECT_GT(probe.sweeps, 0);
    EXPECT_EQ(probe._orb.get(), &orb);
    EXPECT_EQ(probe.logindex, 1);
    EXPECT_LT(probe._timetobuild, 5);
}

TEST(CharacterBase, StrikeRemovesOneBlockAndReleasesOneBatch) {
    CharacterScene s;
    s.ground();
    auto& probe = s.character<Probe>("probe", {0, 0, 0}, 0, [](Probe& p) {
        p.cutlog = p.engine().resources().loadTemplate("characters/templates/CutLog");
    });
    GameObject& model = s.object("model", {0, 0, 0}, &probe.transform());
    model.addComponent<Checknoofhit>()._player = probe.ref<Movementparent>();
    Attackorb& orb = s.tree({0, 0, 1}, 2);
    s.ticks(2);
    ASSERT_EQ(probe._orb.get(), &orb);
    auto relay = model.getComponent<Checknoofhit>();
    size_t logs = s.scene().findObjectsOfType<characters::Log>().size();
    // hitno acts on the tree the character holds, which is why the ticks above must have claimed
    // one first.
    relay->hitno();
    EXPECT_EQ(orb.removedBlocks(), 1);
    EXPECT_EQ(s.scene().findObjectsOfType<characters::Log>().size(), logs + 3);
    relay->hitno();
    EXPECT_FALSE(orb.canhit);
    // A felled tree takes no more strikes and releases nothing.
    relay->hitno();
    EXPECT_EQ(orb.removedBlocks(), 2);
    EXPECT_EQ(s.scene().findObjectsOfType<characters::Log>().size(), logs + 6);
}

TEST(CharacterBase, VictoryDropsEverythingForGood) {
    CharacterScene s;
    s.ground();
    auto& probe = s.character<Probe>("probe", {0, 0, 0});
    s.give(probe, 3);
    probe.canhit();
    EXPECT_EQ(probe.logindex, 0);
    EXPECT_TRUE(probe._alllogs.empty());
    // Longer than the two seconds of a knock-down, so a character that got up again would be
    // noticed.
    s.runSeconds(3);
    EXPECT_TRUE(probe.isfall);
    EXPECT_EQ(freeLogs(s.scene()), 3);
}

TEST(CharacterBase, MatchEndDuringAFallKeepsTheCharacterStopped) {
    CharacterScene s;
    s.ground();
    auto& player = s.character<PlayerMovement>("player", {0, 0, 0});
    player.ishit();
    s.runSeconds(0.5);
    // The fall alone would end at 2 s. The stop comes at 0.5 s and has to outlast it, so the check
    // is made at 3.5 s.
    player.gamestop();
    s.runSeconds(3);
    EXPECT_TRUE(player.isfall);
}
