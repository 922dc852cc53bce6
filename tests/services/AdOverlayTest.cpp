// In a window the ad network draws its ads: the banner strip at the bottom, and a full-screen
// panel whose close control works only once the countdown is over.
#include <gtest/gtest.h>

#include <functional>

#include "ServicesWorld.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdNetworkOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::ServicesWorld;

namespace {

// Runs the ad network with its window setting on and draws through an offscreen renderer, so the
// tests can check the overlay's objects as well as its pixels. Each test starts with a loaded
// banner and interstitial, shows an ad through the advert controller, steps some frames, and then
// compares the overlay's labels and panel with the network's state and the traced events.
struct ThreadedAdOverlay : ::testing::Test {
    static constexpr int kW = 270, kH = 480;
    ServicesWorld w;
    std::unique_ptr<Renderer> renderer;

    void SetUp() override {
        w.settings.window = true;
        // Without the recursive option, copy takes the files directly inside the folder and no
        // subfolders.
        std::filesystem::copy(test::sourceAssets() / "fonts", w.dir.path / "assets" / "fonts");
        Engine& e = w.make();
        renderer = createOffscreenRenderer(e, kW, kH);
        // A skip inside SetUp returns from it at once and keeps the test body from running, so no
        // test meets a null renderer.
        if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
        EngineHost(e).setScreen(kW, kH, 160);
        addUi(e);
        w.load();
        w.run(3.5);  // banner and interstitial loaded
    }
    std::vector<uint8_t> draw() {
        renderer->drawFrame();
        return renderer->readPixels();
    }
    // Pixel colour near `c` (0..1 channels), rows counted from the top.
    static bool near(const std::vector<uint8_t>& px, int x, int y, Color c) {
        // Rows are stored top first with four bytes per pixel: (5, 240) is at (240 * 270 + 5) * 4
        // = 259220.
        size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        // 0.06 of the range is about 15 of 255 levels, enough for rounding.
        auto close = [](uint8_t v, float f) { return std::abs(v / 255.0f - f) < 0.06f; };
        return close(px[i], c.r) && close(px[i + 1], c.g) && close(px[i + 2], c.b);
    }
    AdNetworkOverlay& overlay() { return *w.network().overlay(); }
};

// Banner and panel differ by at least 0.09 in each colour channel, more than the tolerance of
// near, so one is not mistaken for the other.
const Color kBanner{0.16f, 0.18f, 0.24f, 1};
const Color kPanel{0.07f, 0.08f, 0.11f, 1};

TEST_F(ThreadedAdOverlay, TheBannerIsAStripAtTheBottom) {
    ASSERT_NE(w.network().overlay(), nullptr);
    EXPECT_TRUE(overlay().banner()->activeInHierarchy());
    EXPECT_FALSE(overlay().panel()->activeInHierarchy());
    auto px = draw();
    // 480 px high at 160 dpi: a 50 px strip across the whole width, nothing above it.
    for (int x : {2, kW / 2, kW - 3}) {
        // The strip covers rows 430 to 479. Rows 477 and 432 lie just inside its edges, and row
        // 424 is just above it.
        EXPECT_TRUE(near(px, x, kH - 3, kBanner)) << x;
        EXPECT_TRUE(near(px, x, kH - 48, kBanner)) << x;
        EXPECT_FALSE(near(px, x, kH - 56, kBanner)) << x;
    }
}

TEST_F(ThreadedAdOverlay, TheFullScreenPanelClosesOnlyAfterItsCountdown) {
    advert& ad = w.controller();
    // Well past the pacing limit of 10, so the show is not refused for being too early.
    ad.timer = 40;
    ad.ShowInterstitialAd();
    frames(*w.engine, 2);
    ASSERT_TRUE(overlay().panel()->activeInHierarchy());
    auto px = draw();
    EXPECT_TRUE(near(px, 5, kH / 2, kPanel));
    EXPECT_TRUE(near(px, kW - 5, kH - 5, kPanel));  // over the banner too
    EXPECT_EQ(overlay().countdownLabel()->text, "Close in 3");
    UiSystem& ui = *w.engine->system<UiSystem>();
    // The click is refused while the countdown runs; the same call succeeds further down.
    EXPECT_FALSE(ui.click(overlay().closeButton()->gameObject()));

    w.run(5);  // a window keeps the ad up until it is closed
    EXPECT_TRUE(w.network().shownAd().has_value());
    EXPECT_EQ(w.count("close", "interstitial"), 0u);
    EXPECT_TRUE(ui.click(overlay().closeButton()->gameObject()));
    frames(*w.engine, 3);
    EXPECT_EQ(w.count("close", "interstitial"), 1u);
    EXPECT_FALSE(overlay().panel()->activeInHierarchy());
    // Closing resets the timer from over 40, and the three frames since then add only about 0.05
    // s.
    EXPECT_LT(ad.timer, 0.1f);
}

TEST_F(ThreadedAdOverlay, ARewardedAdCountsDownToItsReward) {
    advert& ad = w.controller();
    // Startup loads no rewarded ad, so the test requests one and gives it 1.1 s to load.
    ad.RequestAndLoadRewardedAd();
    w.run(1.1);
    ad.showRewardedAd("coins");
    frames(*w.engine, 2);
    EXPECT_EQ(overlay().countdownLabel()->text, "Reward in 3");
    w.run(3.1);
    EXPECT_EQ(overlay().countdownLabel()->text, "Reward earned");
    EXPECT_EQ(w.count("reward", "rewarded"), 1u);
    EXPECT_TRUE(overlay().closeButton()->click());
    frames(*w.engine, 3);
    EXPECT_FALSE(w.network().shownAd().has_value());
}

TEST_F(ThreadedAdOverlay, KeysAndPadsCloseItOnceTheCountdownIsOver) {
    Input& in = addInput(*w.engine);
    advert& ad = w.controller();
    struct Case {
        const char* name;
        std::function<void(bool down)> press;
    };
    // The order matters: the pad is connected in the B case and stays connected for the A case.
    const Case cases[] = {
        {"Escape, the way back", [&](bool d) { in.injectKey(Key::Escape, d); }},
        {"Enter on the focused Close", [&](bool d) { in.injectKey(Key::Return, d); }},
        {"the pad's B",
         [&](bool d) {
             in.injectPadConnected(true);
             in.injectPadButton(PadButton::B, d);
         }},
        {"the pad's A", [&](bool d) { in.injectPadButton(PadButton::A, d); }},
    };
    // The trace keeps growing through the loop, so this running total is what each case compares
    // with.
    size_t closed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ad.timer = 40;
        ad.ShowInterstitialAd();
        frames(*w.engine, 2);
        ASSERT_TRUE(overlay().panel()->activeInHierarchy());
        c.press(true);  // too early: the countdown is on
        // The key has to be released, so that the later press counts as a new one.
        c.press(false);
        frames(*w.engine, 3);
        EXPECT_EQ(w.count("close", "interstitial"), closed);
        w.run(5);
        c.press(true);
        c.press(false);
        frames(*w.engine, 3);
        EXPECT_EQ(w.count("close", "interstitial"), ++closed);
        EXPECT_FALSE(overlay().panel()->activeInHierarchy());
        w.run(1);  // the next interstitial loads
    }
}

}  // namespace
