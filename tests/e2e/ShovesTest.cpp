// Shoves on the shipped game: a tree revived where someone stands launches nothing, a knock-down
// drops the logs still flying to the back, a log delivered mid-pickup leaves the back at once,
// and a character nobody steers comes to rest after a push.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/AiPlayer.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "support/GameOnAssets.h"
#include "world/Attackorb.h"
#include "world/Treemanager.h"

namespace {

using namespace hewn;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;

float flatSpeed(const Rigidbody& rb) {
    Vec3 v = rb.velocity();
    return std::hypot(v.x, v.z);
}

float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

Rigidbody& bodyOf(Component& c) {
    return *c.gameObject().getComponent<Rigidbody>();
}

// Puts a character at a spot at rest: a rival through its agent, the player by its body.
void place(Movementparent& m, Vec3 at) {
    if (auto* agent = m.gameObject().getComponent<NavMeshAgent>()) {
        agent->warp(at);
    } else {
        bodyOf(m).setPosition(at);
    }
    bodyOf(m).setVelocity(Vec3::zero());
}

std::vector<Attackorb*> standingTrees(GameOnAssets& g) {
    std::vector<Attackorb*> out;
    auto* trees = g->scene().findObjectOfType<Treemanager>();
    if (!trees) return out;
    for (const Ref<GameObject>& root : trees->treespawn)
        if (auto* o = root ? root->getComponentInChildren<Attackorb>() : nullptr; o && o->canhit)
            out.push_back(o);
    return out;
}

Vec3 trunkOf(const Attackorb& orb) {
    return orb.transform().parent()->position();
}

void fell(Attackorb& orb) {
    while (orb.canhit) orb.deletetree();
}

// The highest a thing rose above where it stood, and the fastest it went along the ground
// (moved by its velocity or put elsewhere at once).
struct Launch {
    Transform* what;
    Rigidbody* body;
    Vec3 last;
    float startY = 0;
    float rose = 0;
    float fastest = 0;
    void start() {
        last = what->position();
        startY = last.y;
    }
    void watch() {
        const Vec3 p = what->position();
        rose = std::max(rose, p.y - startY);
        fastest = std::max({fastest, flatSpeed(*body), flatDistance(p, last) * 60});
        last = p;
    }
};

// Loose logs lying in the trunk's place.
std::vector<characters::Log*> dropLogsAt(GameOnAssets& g, Vec3 at) {
    TemplateRef log = g->resources().loadTemplate("templates/Log");
    std::vector<characters::Log*> out;
    for (Vec3 off : {Vec3{0.1f, 0.15f, 0}, Vec3{-0.15f, 0.15f, 0.1f}}) {
        GameObject& o = g->instantiate(*log, Pose{at + off, Quat::identity()});
        out.push_back(o.getComponent<characters::Log>());
    }
    return out;
}

TEST(Revival, ATreeRevivedWhereSomeoneStandsLaunchesNothingAndWaitsForItsPlace) {
    struct Case {
        const char* what;
        int walkInFrame;  // after the revival; 0: standing there already
        float offAxis;    // how far from the trunk's axis the player stands
    };
    for (const Case& c : {Case{"standing there as it revives", 0, 0},
                          Case{"standing at the edge as it revives", 0, 0.6f},
                          Case{"walking in as it rises", 6, 0}}) {
        SCOPED_TRACE(c.what);
        // Before the start tap nobody moves by itself, while the trees keep their cycle.
        GameOnAssets g(GameSetup{.level = 0, .seed = 1, .prefs = {}, .overrides = {}});
        g.seconds(1);
        std::vector<Attackorb*> trees = standingTrees(g);
        ASSERT_GE(trees.size(), 2u);
        Attackorb& underPlayer = *trees[0];
        Attackorb& underRival = *trees[1];
        fell(underPlayer);
        fell(underRival);
        g.seconds(1);  // the crowns have sunk
        Movementparent& player = *g.movementOf(0);
        auto& rival = *g->scene().findObjectOfType<AiPlayer>();
        const Vec3 spot = trunkOf(underPlayer);
        std::vector<characters::Log*> logs = dropLogsAt(g, spot);
        const Vec3 stand = spot + Vec3{c.offAxis, 0, 0};
        if (c.walkInFrame == 0) {
            place(player, stand);
            place(rival, trunkOf(underRival));
        }
        g.seconds(1);  // everything has settled
        std::vector<Launch> watched{{&player.transform(), &bodyOf(player)},
                                    {&rival.transform(), &bodyOf(rival)}};
        for (auto* log : logs) watched.push_back({&log->transform(), &bodyOf(*log)});
        for (Launch& w : watched) w.start();

        g->scene().findObjectOfType<Treemanager>()->treepos.clear();
        underPlayer.dug();
        underRival.dug();
        for (int f = 0; f < 3 * 60; ++f) {
            if (c.walkInFrame > 0 && f == c.walkInFrame) {
                place(player, stand);
                watched[0].start();
            }
            g.step();
            for (Launch& w : watched) w.watch();
        }
        for (const Launch& w : watched) {
            SCOPED_TRACE(w.what->gameObject().name());
            std::printf("%s rose %.2f fastest %.2f\n", w.what->gameObject().name().c_str(), w.rose,
                        w.fastest);
            EXPECT_LT(w.rose, 0.3f) << "launched";
            EXPECT_LT(w.fastest, 2.5f) << "shoved, not pushed gently aside";
        }
        if (c.walkInFrame == 0) {
            // Nobody has moved, so the trees still wait for their places.
            EXPECT_FALSE(underPlayer.canhit);
            EXPECT_FALSE(underRival.canhit);
            EXPECT_LT(flatDistance(player.transform().position(), stand), 0.1f);
            place(player, spot + Vec3{3, 0, 0});  // walks off
            place(rival, trunkOf(underRival) + Vec3{3, 0, 0});
            g.seconds(1);
        } else {
            EXPECT_GT(flatDistance(player.transform().position(), spot), 0.6f)
                << "the player was not pushed out of the trunk";
        }
        EXPECT_TRUE(underPlayer.canhit) << "the tree did not stand up once its place was clear";
        EXPECT_TRUE(underRival.canhit) << "the tree did not stand up once its place was clear";
        for (auto* log : logs)
            EXPECT_GT(flatDistance(log->transform().position(), spot), 0.4f)
                << "a log was left inside the trunk";
    }
}

// A log taken from the ground flies to the back for about half a second. Knocked down before,
// during or after that flight, the carrier drops it at once; it lies free on the ground.
TEST(KnockDown, DropsEveryLogStackedOrStillFlyingToTheBack) {
    for (int knockAfter : {1, 12, 27, 45}) {
        SCOPED_TRACE("knocked " + std::to_string(knockAfter) + " frames after the pickup");
        GameOnAssets g(GameSetup{.level = 0, .seed = 1, .prefs = {}, .overrides = {}});
        g.startMatch();
        auto& player = static_cast<PlayerMovement&>(*g.movementOf(0));
        TemplateRef tpl = g->resources().loadTemplate("templates/Log");
        GameObject& logObject = g->instantiate(
            *tpl, Pose{player.transform().position() + Vec3{0.3f, 0.2f, 0.3f}, Quat::identity()});
        auto* log = logObject.getComponent<characters::Log>();
        for (int f = 0; f < 60 && player.logindex == 0; ++f) g.step();
        ASSERT_EQ(player.logindex, 1) << "the log was not picked up";
        g.step(knockAfter);
        player.ishit();
        // Until just before it gets up, when it may take the log again.
        for (int f = 1; f <= 110; ++f) {
            g.step();
            SCOPED_TRACE(std::to_string(f) + " frames after the knock");
            ASSERT_FALSE(log->transform().isChildOf(player.transform())) << "it rides the back";
            ASSERT_TRUE(player._alllogs.empty());
            ASSERT_EQ(player.logindex, 0);
        }
        EXPECT_FALSE(log->collect) << "the dropped log is not free";
        EXPECT_LT(log->transform().position().y, 0.5f) << "it does not lie on the ground";
        EXPECT_FALSE(bodyOf(*log).isKinematic());
    }
}

// In its house zone a character delivers each log it takes, on the next tick: the log rises
// from where it is toward the house and never lands on the back on the way.
TEST(Delivery, ALogDeliveredDuringItsPickupNeverSitsOnTheBack) {
    GameOnAssets g(GameSetup{.level = 0, .seed = 1, .prefs = {}, .overrides = {}});
    g.startMatch();
    auto& player = static_cast<PlayerMovement&>(*g.movementOf(0));
    ASSERT_TRUE(player._newhouse);
    place(player, player._newhouse->transform().position());
    g.seconds(1);  // the first delivery's wait is over
    const int before = GameOnAssets::revealed(*player._newhouse);
    TemplateRef tpl = g->resources().loadTemplate("templates/Log");
    GameObject& logObject = g->instantiate(
        *tpl, Pose{player.transform().position() + Vec3{0.3f, 0.2f, 0.3f}, Quat::identity()});
    Ref<GameObject> log = logObject.ref();
    bool taken = false, delivering = false;
    int onBackWhileDelivering = 0;
    for (int f = 0; f < 120 && log; ++f) {
        g.step();
        if (!log) break;
        taken = taken || log->getComponent<characters::Log>()->collect;
        const bool stacked =
            std::any_of(player._alllogs.begin(), player._alllogs.end(),
                        [&](const Ref<Transform>& t) { return t.get() == &log->transform(); });
        if (taken && f > 15 && !stacked) delivering = true;
        if (delivering && log->transform().isChildOf(player.transform())) ++onBackWhileDelivering;
    }
    EXPECT_TRUE(delivering) << "the log was not delivered";
    EXPECT_EQ(onBackWhileDelivering, 0) << "frames on the back after the delivery began";
    EXPECT_FALSE(log) << "the log never reached the house";
    EXPECT_GT(GameOnAssets::revealed(*player._newhouse), before);
}

// Pushed (by a knock, a revival, a reset) and left alone, the player stops within a second.
TEST(Rest, AnIdlePlayerComesToRestWithinASecondOfAPush) {
    for (float push : {0.53f, 3.0f, 8.0f}) {
        SCOPED_TRACE("pushed at " + std::to_string(push) + " m/s");
        GameOnAssets g(GameSetup{.level = 0, .seed = 1, .prefs = {}, .overrides = {}});
        g.startMatch();
        Movementparent& player = *g.movementOf(0);
        Rigidbody& rb = bodyOf(player);
        g.seconds(0.5);
        rb.setVelocity({push * 0.6f, 0, push * 0.8f});
        g.step();
        g.seconds(1);
        EXPECT_LT(flatSpeed(rb), 0.02f);
        const Vec3 rested = player.transform().position();
        g.seconds(5);
        EXPECT_LT(flatDistance(player.transform().position(), rested), 0.05f) << "still sliding";
    }
}

}  // namespace
