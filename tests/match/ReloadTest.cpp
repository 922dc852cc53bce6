// Leaving an end panel: one reload per match, with the interstitial asked for a frame later.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchWorld.h"
#include "match/Gamemanager.h"
#include "services/advert.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::MatchOptions;
using hewn::test::MatchWorld;

namespace {

int interstitialShows(MatchWorld& w) {
    int n = 0;
    for (auto& j : w.trace("ad"))
        if (j["what"] == "show" && j["format"] == "interstitial") ++n;
    return n;
}

TEST(Reload, TwoRequestsReloadOnceWithOneInterstitial) {
    MatchWorld w(MatchOptions{.ads = true});
    w.start();
    w.step();
    ASSERT_NE(advert::instance, nullptr);
    advert::instance->RequestAndLoadInterstitialAd();
    w.run(1.5);  // loaded
    w.score("Rival1", 1);
    w.gm().Gamestop();
    w.run(1.0);
    Gamemanager* first = &w.gm();
    first->Reload();
    first->Reload();
    EXPECT_EQ(interstitialShows(w), 0);
    EXPECT_EQ(w.trace("scene").size(), 1u);
    w.step();
    EXPECT_EQ(interstitialShows(w), 1);
    EXPECT_EQ(w.trace("scene").size(), 2u);
    w.step(3);
    EXPECT_EQ(w.trace("scene").size(), 2u);
    // A fresh match: a new manager that reads the stored progress again.
    ASSERT_NE(Gamemanager::instance, nullptr);
    EXPECT_FALSE(w.gm().click);
    EXPECT_FALSE(w.gm().stopped());
    EXPECT_EQ(w.text("clock"), "01:30");
    EXPECT_EQ(interstitialShows(w), 1);
}

}  // namespace
