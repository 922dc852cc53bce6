// Who owns a finger on the shipped game screen: the play area steers and starts the match, while
// a full-screen ad, the open settings panel or a control takes the tap for itself.
#include <gtest/gtest.h>

#include "characters/PlayerMovement.h"
#include "platform/input/Joystick.h"
#include "platform/sdk/AdNetwork.h"
#include "services/advert.h"
#include "support/GameOnAssets.h"

namespace {

using hewn::test::GameOnAssets;

constexpr float kMidX = 540, kMidY = 960;  // the play area, above the upgrade cards

hewn::Vec3 playerPos(GameOnAssets& g) {
    return g->scene().findObjectOfType<hewn::PlayerMovement>()->transform().position();
}

bool joystickHeld(GameOnAssets& g) {
    auto* stick = g->scene().findObjectOfType<hewn::Joystick>();
    return stick && stick->held();
}

TEST(TapOwnership, PressAndDragInThePlayAreaStartsShowsTheRingAndSteersReleaseStops) {
    GameOnAssets g;
    g.untilTapsTaken();
    ASSERT_TRUE(g.manager().acceptsStartTap());
    const hewn::Vec3 before = playerPos(g);
    g.press({kMidX, kMidY});
    g.step();
    EXPECT_TRUE(g.manager().started());
    EXPECT_TRUE(joystickHeld(g));
    hewn::GameObject* ring = g->scene().find("Canvas/Joystick/Ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeInHierarchy()) << "the ring is not shown under the finger";

    // Drag up and to the right: the player walks north-east (screen up is world +Z).
    g.move({kMidX + 150, kMidY - 150});
    g.step();
    g.seconds(1.0);
    const hewn::Vec3 after = playerPos(g);
    EXPECT_GT(after.x - before.x, 1.0f);
    EXPECT_GT(after.z - before.z, 1.0f);

    g.release({kMidX + 150, kMidY - 150});
    g.step();
    EXPECT_FALSE(ring->activeInHierarchy());
    g.seconds(0.3);
    const hewn::Vec3 settled = playerPos(g);
    g.seconds(0.5);
    // Rivals may bump it; what must not happen is the walk going on north-east.
    EXPECT_LT(playerPos(g).x - settled.x, 0.05f) << "the player walks on after release";
    EXPECT_LT(playerPos(g).z - settled.z, 0.05f) << "the player walks on after release";
}

TEST(TapOwnership, NothingUnderAFullScreenAdTakesATap) {
    GameOnAssets g;
    g.untilTapsTaken();
    // The first interstitial is requested 2 s after start and loads a second later.
    g.seconds(2.0);
    ASSERT_NE(hewn::advert::instance, nullptr);
    hewn::advert::instance->timer =
        hewn::advert::instance->maxTimer;  // paced: long enough since the last
    hewn::advert::instance->ShowInterstitialAd();
    g.seconds(0.1);
    auto* network = g->system<hewn::AdNetwork>();
    ASSERT_NE(network, nullptr);
    ASSERT_TRUE(network->shownAd().has_value()) << "no interstitial on screen";

    g.press({kMidX, kMidY});
    g.step();
    g.move({kMidX + 150, kMidY});
    g.step();
    EXPECT_FALSE(g.manager().started()) << "the start tap went through the ad";
    EXPECT_FALSE(joystickHeld(g)) << "the joystick took a press through the ad";
    g.release({kMidX + 150, kMidY});
    g.step();

    // Once the ad has gone, the same tap starts.
    g.seconds(6.0);
    ASSERT_FALSE(network->shownAd().has_value());
    g.press({kMidX, kMidY});
    g.step();
    EXPECT_TRUE(g.manager().started());
}

TEST(TapOwnership, TheOpenSettingsPanelOwnsTheScreenAndHidesTheHint) {
    // Coins for both upgrades: a tap that reached a card under the panel would buy one.
    GameOnAssets g(hewn::test::GameSetup{.prefs = {{"price", 1000}}});
    g.untilTapsTaken();
    hewn::GameObject* hint = g->scene().find("Canvas/Tutorial");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->activeSelf()) << "the tutorial hint is not up before the start";

    auto gear = g.centreOf("Canvas/Settings");
    ASSERT_TRUE(gear);
    g.tap(*gear);
    hewn::GameObject* panel = g->scene().find("Canvas/SettingsPanel");
    ASSERT_TRUE(panel && panel->activeSelf()) << "the gear did not open the panel";
    EXPECT_FALSE(g.manager().started()) << "the gear tap started the match";
    EXPECT_FALSE(hint->activeSelf()) << "the hint shows over the open panel";

    // Its background and a switch: neither starts nor steers.
    const hewn::Vec3 before = playerPos(g);
    for (const char* path : {"Canvas/SettingsPanel", "Canvas/SettingsPanel/Sound"}) {
        SCOPED_TRACE(path);
        auto at = g.centreOf(path);
        ASSERT_TRUE(at);
        const float x = at->x, y = at->y;
        g.press({x, y + 10});
        g.step();
        g.move({x + 150, y + 10});
        g.step();
        g.seconds(0.5);
        g.release({x + 150, y + 10});
        g.step();
        EXPECT_FALSE(g.manager().started());
        EXPECT_FALSE(joystickHeld(g));
    }
    EXPECT_LT(hewn::distance(before, playerPos(g)), 0.05f);
    // The cards lie dimmed under it: a tap on one, below the panel's edge, buys nothing.
    for (const char* card : {"Canvas/Cards/Income", "Canvas/Cards/Cutting"}) {
        SCOPED_TRACE(card);
        auto at = g.centreOf(card);
        ASSERT_TRUE(at);
        g.tap({at->x + 20, at->y + 120});
    }
    EXPECT_EQ(g->prefs().getInt("price"), 1000);
    EXPECT_EQ(g->prefs().getInt("pricelevel"), 0);
    EXPECT_EQ(g->prefs().getInt("fastcuttinglevel"), 0);
    EXPECT_TRUE(panel->activeSelf());

    auto close = g.centreOf("Canvas/SettingsPanel/Close");
    ASSERT_TRUE(close);
    g.tap(*close);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(hint->activeSelf()) << "the hint did not come back when the panel closed";
    EXPECT_FALSE(g.manager().started()) << "the close tap started the match";
    g.press({kMidX, kMidY});
    g.step();
    EXPECT_TRUE(g.manager().started());
}

}  // namespace
