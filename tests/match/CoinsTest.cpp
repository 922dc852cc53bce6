// Coins: spending on upgrades with the coins that fly to the card, the reward coins that credit
// 10 each on landing, negative balances, and the separate coin burst with its "cash" count.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchWorld.h"
#include "match/Gamemanager.h"
#include "match/GemMagnetEffect.h"
#include "platform/input/Haptics.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::MatchWorld;

namespace {

// These tests check how coins are spent and earned, comparing the manager's running total, the
// stored "price" and the label text, which have to agree after each change. A case seeds the
// preferences in the start callback, before the scene loads, and then steps one frame so that the
// manager has taken up the stored balance. Spending changes the balance at once and the flying
// coins merely illustrate it, while reward coins change it as they land. Both the manager and the
// separate "cash" burst spawn objects named "Coin", so counting that name tells how many are in
// flight.
struct SpendCase {
    int money;
    int coins;
};

TEST(Coins, BuyingAnUpgradeChargesAtOnceAndSendsOneCoinPerTen) {
    // The coin count is the price divided by ten, rounded down: 19 sends one coin and 9 sends
    // none, yet the full 19 or 9 is still charged.
    const SpendCase cases[] = {{250, 25}, {19, 1}, {10, 1}, {9, 0}};
    for (const auto& c : cases) {
        MatchWorld w;
        w.start([](Engine& e) { e.prefs().setInt("price", 1000); });
        w.step();
        w.prefs().setInt("pricelevel", 3);  // the card stores the new level first
        Transform& card = w.object("card").transform();
        w.gm().UpdatePrice(c.money, &card);
        EXPECT_EQ(w.gm().totalprice, 1000 - c.money);
        EXPECT_EQ(w.prefs().getInt("price"), 1000 - c.money);
        EXPECT_EQ(w.text("coins"), std::to_string(1000 - c.money));
        // The level was stored after start-up, so a 3 here means that UpdatePrice reads
        // "pricelevel" again when it is called.
        EXPECT_EQ(w.gm().moneymultiple, 3);
        EXPECT_EQ(w.count("Coin"), c.coins) << c.money;
        w.run(0.5);
        EXPECT_EQ(w.count("Coin"), c.coins) << "still flying";
        w.run(0.7);
        EXPECT_EQ(w.count("Coin"), 0) << c.money;
        EXPECT_EQ(w.gm().totalprice, 1000 - c.money);  // the flight only shows the spending
    }
}

TEST(Coins, CuttingSpeedUpgradeChargesAndStores) {
    MatchWorld w;
    w.start([](Engine& e) { e.prefs().setInt("price", 300); });
    w.step();
    w.gm().UpgradeCuttingspeed(200, &w.object("card").transform());
    EXPECT_EQ(w.prefs().getInt("price"), 100);
    EXPECT_EQ(w.text("coins2"), "100");
    EXPECT_EQ(w.count("Coin"), 20);
}

TEST(Coins, UpgradeShakesTheCameraBriefly) {
    MatchWorld w;
    w.start();
    w.step();
    Transform& cam = w.camera().transform();
    const Vec3 before = cam.position();
    w.gm().Upgrade();
    float moved = 0;
    // The peak offset is sampled frame by frame, because the camera returns to its old position
    // and a single look at the end would show no shake.
    for (int i = 0; i < 10; ++i) {
        w.step();
        moved = std::max(moved, distance(cam.position(), before));
    }
    EXPECT_GT(moved, 0.01f);
    EXPECT_LE(moved, 0.2f + 1e-4f);
    w.run(0.2);
    EXPECT_TRUE(approx(cam.position(), before));
}

TEST(Coins, WithoutAPlayerTheCuttingUpgradeStillStoresTheBalance) {
    MatchWorld w;
    w.start([](Engine& e) { e.prefs().setInt("price", 500); });
    w.step();
    // The list is emptied after the first frame, so start-up still had its competitors and just
    // the two upgrade calls meet an empty one.
    w.gm()._allcharcter.clear();
    w.gm().UpgradeCuttingspeed(200, &w.object("card").transform());
    w.gm().Upgrade();
    EXPECT_EQ(w.prefs().getInt("price"), 300);
    EXPECT_EQ(w.text("coins"), "300");
}

TEST(Coins, NegativeBalanceIsStoredAndShownWithItsSign) {
    MatchWorld w;
    w.start([](Engine& e) { e.prefs().setInt("price", 10); });
    w.step();
    w.gm().UpdatePrice(50, &w.object("card").transform());
    EXPECT_EQ(w.prefs().getInt("price"), -40);
    EXPECT_EQ(w.text("coins"), "-40");
}

TEST(Coins, RewardCoinsCreditTenEachAsTheyLand) {
    MatchWorld w;
    w.start([](Engine& e) {
        e.prefs().setInt("price", 7);
        e.prefs().setInt("pricelevel", 1);
    });
    w.step();
    w.score("Rival1", 1);
    // Rival1 holds the one point scored, so ending here is a loss, which is what sets a reward.
    // The match needs no start tap for this.
    w.gm().Gamestop();
    w.run(0.6);  // the lose routine has set the reward
    const int n = w.gm().rewardCoins();
    ASSERT_TRUE(n == 4 || n == 5) << n;
    w.gm().spawnDiamond();
    EXPECT_EQ(w.count("Coin"), n);
    EXPECT_EQ(w.gm().totalprice, 7);  // nothing is credited on release
    std::vector<int> seen{7};
    for (int f = 0; f < 90; ++f) {
        w.step();
        if (w.gm().totalprice != seen.back()) seen.push_back(w.gm().totalprice);
    }
    // Two coins may land on the same frame and give one step of 20, so the test asks for multiples
    // of ten instead of exactly ten.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ((seen[i] - seen[i - 1]) % 10, 0);
    EXPECT_EQ(w.gm().totalprice, 7 + 10 * n);
    EXPECT_EQ(w.prefs().getInt("price"), 7 + 10 * n);
    EXPECT_EQ(w.text("coins"), std::to_string(7 + 10 * n));
    EXPECT_EQ(w.haptics().count(HapticKind::Medium), n);
    EXPECT_EQ(w.count("Coin"), 0);
}

TEST(Coins, RewardIsPaidOnceAndNotLostToAReload) {
    MatchWorld w;
    w.start([](Engine& e) { e.prefs().setInt("price", 100); });
    w.step();
    w.score("Rival1", 1);
    w.gm().Gamestop();
    w.run(0.6);
    const int n = w.gm().rewardCoins();
    w.gm().spawnDiamond();
    w.gm().spawnDiamond();  // a second tap on the panel
    EXPECT_EQ(w.count("Coin"), n);
    w.step(10);
    // Ten frames are too few for the coins to land, so the balance checked below must include
    // those still in the air.
    w.gm().Reload();  // leaves while the coins fly
    w.step(3);
    EXPECT_EQ(w.prefs().getInt("price"), 100 + 10 * n);
    EXPECT_EQ(w.gm().totalprice, 100 + 10 * n);
    EXPECT_EQ(w.text("coins"), std::to_string(100 + 10 * n));
}

TEST(Coins, NoRewardCoinsBeforeALoss) {
    MatchWorld w;
    w.start();
    w.step();
    w.gm().spawnDiamond();
    EXPECT_EQ(w.count("Coin"), 0);
}

TEST(Coins, CoinBurstCountsCashAndLeavesTheBalance) {
    MatchWorld w;
    w.start([](Engine& e) {
        e.prefs().setInt("cash", 4);
        e.prefs().setInt("price", 30);
    });
    w.step();
    EXPECT_EQ(w.text("cashlabel"), "4");
    auto& magnet = *w.object("Magnet").getComponent<GemMagnetEffect>();
    magnet.spawnDiamond({0, 0, 0}, 0);
    EXPECT_EQ(w.count("Coin"), 0);
    magnet.spawnDiamond({1, 0, 2}, 3);
    EXPECT_EQ(w.count("Coin"), 3);
    w.run(2.0);
    EXPECT_EQ(w.count("Coin"), 0);
    EXPECT_EQ(w.prefs().getInt("cash"), 7);
    EXPECT_EQ(w.text("cashlabel"), "7");
    EXPECT_EQ(w.prefs().getInt("price"), 30);
    EXPECT_TRUE(approx(w.object("counter").transform().localScale(), Vec3{1, 1, 1}, 1e-3f));
}

}  // namespace
