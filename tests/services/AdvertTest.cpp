// The advertising controller over the real, threaded local ad network.
#include <gtest/gtest.h>

#include "ServicesWorld.h"
#include "support/HewnRun.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::isEvent;
using hewn::test::readTrace;
using hewn::test::ServicesWorld;

namespace {

// Up and running: services started, banner and first interstitial loaded.
struct ThreadedAdvert : ::testing::Test {
    ServicesWorld w;
    // Ads are requested about 2 s after the first frame, so 3.5 s leaves time for both to load.
    void SetUp() override {
        w.make();
        w.load();
        w.run(3.5);
    }
    // The interstitial's handle id, which changes with every request.
    uint64_t interstitialId() { return w.controller().interstitial()->id(); }
};

TEST_F(ThreadedAdvert, InitConfiguresTheNetworkAndRequestsAdsTwoSecondsLater) {
    AdNetwork& net = w.network();
    EXPECT_TRUE(net.iOSAppPauseOnBackground());
    RequestConfiguration rc = net.requestConfiguration();
    EXPECT_EQ(rc.tagForChildDirectedTreatment, -1);
    EXPECT_EQ(rc.testDeviceIds, (std::vector<std::string>{"SIMULATOR", "hewn-local/device/7"}));
    EXPECT_TRUE(net.initialized());

    auto banner = w.ads("request", "banner");
    auto inter = w.ads("request", "interstitial");
    ASSERT_EQ(banner.size(), 1u);
    ASSERT_EQ(inter.size(), 1u);
    // Started in the first frame, requested on the "loadAds" timer 2 s after it.
    double first = 1.0 / 60;
    // The tolerance of 1 ms is far below a frame of 16.7 ms, so this pins the exact frame, at
    // about 2.017 s.
    EXPECT_NEAR(banner[0]["t"].get<double>(), first + 2.0, 1e-3);
    EXPECT_LE(banner[0]["f"].get<int>(), inter[0]["f"].get<int>());
    EXPECT_EQ(banner[0]["unit"], "hewn-local/banner/1");
    EXPECT_EQ(inter[0]["unit"], "hewn-local/interstitial/1");
    for (auto& r : {banner[0], inter[0]}) {
        EXPECT_EQ(r["keyword"], "game");
        EXPECT_EQ(r["npa"], "1");  // no stored consent: non-personalised
    }
    EXPECT_EQ(w.count("load", "banner"), 1u);
    EXPECT_EQ(w.count("load", "interstitial"), 1u);
    EXPECT_TRUE(net.bannerOnScreen().has_value());
    EXPECT_TRUE(w.controller().interstitial()->isLoaded());
}

// The controllers are process-wide singletons: one world at a time.
TEST(ThreadedAdvertPacing, ShowsFromMaxTimerOn) {
    // The limit itself counts as reached: 9.999 is refused and 10.0 is shown.
    struct Case {
        float timer;
        bool shown;
    } cases[] = {{9.999f, false}, {10.0f, true}, {10.001f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        // Made anew inside the loop, so each case begins with its own timer, trace and first
        // interstitial, and the old world is gone before the next one starts.
        ServicesWorld world;
        world.make();
        world.load();
        world.run(3.5);
        advert& ad = world.controller();
        uint64_t before = ad.interstitial()->id();
        ad.timer = c.timer;
        ad.ShowInterstitialAd();
        // Checked without running a frame after the timer was set, since a single frame would lift
        // 9.999 over the limit.
        EXPECT_EQ(world.count("show", "interstitial"), c.shown ? 1u : 0u);
        // A show asks for its successor at once; no show asks for nothing.
        EXPECT_EQ(world.count("request", "interstitial"), c.shown ? 2u : 1u);
        // A new id means a new request, so the handle must change exactly when an ad was shown.
        EXPECT_EQ(ad.interstitial()->id() != before, c.shown);
    }
}

TEST_F(ThreadedAdvert, ShowWhileLoadingDoesNothingAndTheNextCallTriesAgain) {
    advert& ad = w.controller();
    ad.timer = 20;
    ad.ShowInterstitialAd();  // shows the loaded one, its successor starts loading
    w.run(3.2);               // the shown ad closes; another successor is loading
    // The ad closes after about 3 s, which leaves its successor only some 0.2 s of loading time.
    ASSERT_FALSE(ad.interstitial()->isLoaded());
    ad.timer = 20;
    size_t requests = w.count("request", "interstitial");
    ad.ShowInterstitialAd();
    EXPECT_EQ(w.count("show", "interstitial"), 1u);
    // The refused call must not start another request, because one is already loading.
    EXPECT_EQ(w.count("request", "interstitial"), requests);
    float t = ad.timer;
    // Gives the pending load time to finish.
    w.run(1.0);
    EXPECT_GT(ad.timer, t);  // it keeps growing
    ad.ShowInterstitialAd();
    // The timer was not set again for this call: it passes because the refused one left the timer
    // alone.
    EXPECT_EQ(w.count("show", "interstitial"), 2u);
}

TEST_F(ThreadedAdvert, AShowRequestsOnceAtOnceAndOnceMoreOnCloseWhichAloneResetsTheTimer) {
    advert& ad = w.controller();
    ad.timer = 12;
    ad.ShowInterstitialAd();
    EXPECT_EQ(w.count("request", "interstitial"), 2u);
    Haptics& haptics = *w.engine->system<Haptics>();
    w.run(1.0);  // open reported; the timer is not reset by it
    EXPECT_EQ(w.count("open", "interstitial"), 1u);
    // 12 plus the second just run is about 13; a reset on opening would have left it near 1.
    EXPECT_GT(ad.timer, 12.9f);
    EXPECT_FALSE(haptics.initialised());  // released while the ad is up
    w.run(2.1);                           // the ad closes by itself after 3 s
    EXPECT_EQ(w.count("close", "interstitial"), 1u);
    // The three requests are the one at startup, the one made by the show, and the one made by the
    // close.
    EXPECT_EQ(w.count("request", "interstitial"), 3u);
    // 3.1 s have passed and the ad closed at about 3 s, so the timer has had only about 0.1 s to
    // grow.
    EXPECT_LT(ad.timer, 0.2f);
    EXPECT_TRUE(haptics.initialised());
    EXPECT_FALSE(w.network().shownAd().has_value());
}

TEST_F(ThreadedAdvert, RewardedBeforeAnyRequestDoesNothing) {
    w.controller().showRewardedAd("coins");
    w.run(0.5);
    EXPECT_EQ(w.controller().rewarded(), nullptr);
    EXPECT_EQ(w.controller().lastRewardedAdFor(), "");
    // The startup events must add up to the whole ad trace, so an event of any other kind, such as
    // a rewarded show, would break the sum.
    EXPECT_EQ(w.trace("ad").size(),
              w.count("request", "banner") + w.count("load", "banner") + w.count("show", "banner") +
                  w.count("request", "interstitial") + w.count("load", "interstitial"));
}

TEST_F(ThreadedAdvert, AnEarnedRewardOnlyRequestsTheNextRewardedAdOneFrameLater) {
    advert& ad = w.controller();
    // An arbitrary stored value that is compared again at the end, to show that earning the reward
    // leaves it alone.
    w.engine->prefs().setInt("price", 250);
    ad.RequestAndLoadRewardedAd();
    w.run(1.1);
    ASSERT_TRUE(ad.rewarded()->isLoaded());
    uint64_t first = ad.rewarded()->id();
    // Below the interstitial limit of 10, which does not hold back a rewarded ad. It also gives
    // the reset checked at the end something to clear.
    ad.timer = 5;
    ad.showRewardedAd("coins");
    EXPECT_EQ(ad.lastRewardedAdFor(), "coins");
    // Run until the reward reaches the game loop.
    for (int i = 0; i < 600 && w.count("reward", "rewarded") == 0; ++i) frames(*w.engine, 1);
    // The loop stops in the very frame that traced the reward, or gives up after 600 frames, about
    // 10 s. The two id checks that follow depend on stopping there.
    ASSERT_EQ(w.count("reward", "rewarded"), 1u);
    EXPECT_EQ(ad.rewarded()->id(), first);  // the reward's frame: nothing yet
    frames(*w.engine, 1);
    EXPECT_NE(ad.rewarded()->id(), first);
    EXPECT_EQ(w.count("request", "rewarded"), 2u);
    EXPECT_EQ(w.engine->prefs().getInt("price"), 250);
    EXPECT_LT(ad.timer, 0.1f);  // the close came with it and reset the timer
}

TEST_F(ThreadedAdvert, NpaFollowsTheStoredConsent) {
    // Personalised ads ("0") only after the player authorised tracking; "1" otherwise.
    struct Case {
        AuthorizationTrackingStatus status;
        const char* npa;
    } cases[] = {{AuthorizationTrackingStatus::NOT_DETERMINED, "1"},
                 {AuthorizationTrackingStatus::RESTRICTED, "1"},
                 {AuthorizationTrackingStatus::DENIED, "1"},
                 {AuthorizationTrackingStatus::AUTHORIZED, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(trackingStatusName(c.status));
        // Goes through the analytics controller, as a player's answer would; the next test writes
        // the stored number directly instead.
        analytics::instance->OnAuthorizationRequestDone(c.status);
        w.controller().RequestAndLoadRewardedAd();
        // Requests pile up in the trace over the cases, so only the last one belongs to this
        // status.
        EXPECT_EQ(w.ads("request", "rewarded").back()["npa"], c.npa);
    }
}

TEST_F(ThreadedAdvert, NpaIsOnlyEverZeroOrOneWhateverTheStoreHolds) {
    struct Case {
        // Only a stored 1 gives "0". Zero, negative numbers and larger values all fall back to
        // "1".
        int32_t idfa;
        const char* npa;
    } cases[] = {{0, "1"}, {1, "0"}, {2, "1"}, {7, "1"}, {-1, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idfa);
        // Changed between requests in the same world, so the value has to be read anew for each
        // request.
        w.engine->prefs().setInt("idfa", c.idfa);
        w.controller().RequestAndLoadRewardedAd();
        EXPECT_EQ(w.ads("request", "rewarded").back()["npa"], c.npa);
    }
}

TEST_F(ThreadedAdvert, ALaterCopyDestroysItselfAndTheFirstCarriesOn) {
    advert* first = advert::instance;
    uint64_t banner = first->banner()->id();
    uint64_t inter = interstitialId();
    first->timer = 7;
    // The new scene brings its own controllers, which must give way to those that survived from
    // the first scene.
    w.load("scenes/Next");
    frames(*w.engine, 2);
    EXPECT_EQ(advert::instance, first);
    EXPECT_EQ(first->banner()->id(), banner);
    EXPECT_EQ(interstitialId(), inter);
    EXPECT_GT(first->timer, 7.0f);
    // Exactly one of each is left, so the copies are really gone and not merely ignored.
    EXPECT_EQ(w.engine->scene().findObjectsOfType<advert>().size(), 1u);
    EXPECT_EQ(w.engine->scene().findObjectsOfType<analytics>().size(), 1u);
    EXPECT_NE(w.engine->scene().find("Level"), nullptr);
    // Longer than the 2 s delay before the startup requests, so a copy that was still active would
    // have shown up in the count.
    w.run(3);  // the copy requested nothing
    EXPECT_EQ(w.count("request", "banner"), 1u);
}

TEST_F(ThreadedAdvert, ShutdownWithAnAdUpAndLoadsPendingIsClean) {
    w.controller().timer = 30;
    w.controller().ShowInterstitialAd();
    w.controller().RequestAndLoadRewardedAd();
    frames(*w.engine, 1);
    // Only the engine is destroyed here. The world and its folder stay, so the trace file can
    // still be read below.
    w.engine.reset();  // components go first, then the network joins its worker
    // Nothing points into the gone world, and its trace reads back whole: every line complete,
    // with the show and the request made just before the shutdown.
    EXPECT_EQ(advert::instance, nullptr);
    size_t shows = 0;
    size_t rewardedRequests = 0;
    for (const nlohmann::json& e : readTrace(w.dir.path / "trace.jsonl")) {
        // A discarded value is the JSON library's mark for text that did not parse.
        ASSERT_FALSE(e.is_discarded()) << "a trace line cut short by the shutdown";
        if (!isEvent(e, "ad")) continue;
        // The comparison adds 1 or 0, so the sum counts the matching events.
        shows += e["what"] == "show" && e["format"] == "interstitial";
        rewardedRequests += e["what"] == "request" && e["format"] == "rewarded";
    }
    EXPECT_EQ(shows, 1u);
    EXPECT_EQ(rewardedRequests, 1u);
}

TEST(AdvertBannerHeight, ScalesTheBaseForTheScreen) {
    // The base is 32 up to a height of 400, 50 up to 720 and 90 above that, and is then multiplied
    // by dpi / 160. The height is compared in pixels, before scaling: 1920 at 480 dpi gives 90 * 3
    // = 270, and 721 at 320 dpi gives 90 * 2 = 180.
    struct Case {
        int height;
        float dpi;
        float expected;
    } cases[] = {{1920, 480, 270}, {400, 160, 32}, {401, 160, 50},
                 {720, 160, 50},   {721, 160, 90}, {721, 320, 180}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(advert::GetBannerHeight(c.height, c.dpi), c.expected)
            << c.height << " px at " << c.dpi << " dpi";
}

TEST(AdvertConfig, ABadFileIsNamedAndTheGameRunsWithoutAds) {
    ServicesWorld w;
    // Written before the engine is made, so the scene loads with this file in place. It lacks the
    // banner id and also has text where maxTimer needs a number; the log line checked below names
    // the missing field.
    w.dir.write("assets/config/ads.json", R"({"maxTimer": "soon"})");
    w.make();
    w.load();
    w.run(3.5);
    EXPECT_TRUE(w.engine->log().contains("config/ads.json: field 'bannerId_ios': missing"));
    EXPECT_FALSE(w.controller().configured());
    EXPECT_TRUE(w.trace("ad").empty());
    // With no configuration there are no ads to act on. These three calls have no checks of their
    // own: the test passes if they return quietly.
    w.controller().ShowInterstitialAd();
    w.controller().RequestAndLoadRewardedAd();
    w.controller().showRewardedAd("x");
}

}  // namespace

namespace {

TEST_F(ThreadedAdvert, TheDiagnosticsControlsTakeAdsDownAndOpenTheInspector) {
    advert& ad = w.controller();
    ad.OpenAdInspector();
    frames(*w.engine, 3);
    // The inspector is traced under "ad_sdk", apart from the "ad" events that w.count reads.
    EXPECT_EQ(w.trace("ad_sdk").back()["what"], "inspector");
    ad.DestroyBannerAd();
    EXPECT_EQ(ad.banner(), nullptr);
    EXPECT_FALSE(w.network().bannerOnScreen().has_value());
    ad.DestroyInterstitialAd();
    // Far past the limit, so that the missing handle is the only reason left for not showing.
    ad.timer = 60;
    ad.ShowInterstitialAd();  // no handle: nothing happens
    EXPECT_EQ(w.count("show", "interstitial"), 0u);
    EXPECT_EQ(w.count("destroy", "banner"), 1u);
}

TEST(ThreadedAdvertFailures, AnInterstitialThatFailsToLoadIsNotShownAndNotRetried) {
    ServicesWorld w;
    // Set before the engine is made. Only this unit fails, which is why the banner still loads.
    w.settings.failingUnits = {"hewn-local/interstitial/1"};
    w.make();
    w.load();
    w.run(3.5);
    EXPECT_EQ(w.count("fail", "interstitial"), 1u);
    EXPECT_EQ(w.count("load", "banner"), 1u);
    w.controller().timer = 60;
    w.controller().ShowInterstitialAd();
    // Five more seconds leave room for a retry, so the single request counted below shows that
    // none was made.
    w.run(5);
    EXPECT_EQ(w.count("show", "interstitial"), 0u);
    EXPECT_EQ(w.count("request", "interstitial"), 1u);
}

}  // namespace
