// Leaving an end panel for an interstitial: every frame between them is dimmed, by the panel or
// by the ad, never the bright world for a frame in between; under the ad the dump draws nothing
// of the game.
#include <gtest/gtest.h>

#include "platform/sdk/AdNetwork.h"
#include "services/advert.h"
#include "support/GameOnAssets.h"
#include "support/UiDump.h"

using namespace hewn;
using test::GameOnAssets;
using test::UiDump;

namespace {

TEST(EndPanelToAd, NoBrightFrameBetweenThePanelAndTheInterstitial) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "win panel" : "lose panel");
        GameOnAssets g;
        g.startMatch();
        if (win)
            g.manager().WIn();
        else
            g.manager().setRemainingTime(0.05f);
        g.seconds(2.0);
        const char* leave = win ? "Canvas/WinPanel/Next" : "Canvas/LosePanel/Continue";
        if (!win) {
            g.tap(*g.centreOf("Canvas/LosePanel/Claim"));
            for (int i = 0; i < 600 && !UiDump(*g).drawn(leave); ++i) g.step(6);
        }
        ASSERT_TRUE(UiDump(*g).drawn(leave));
        ASSERT_NE(advert::instance, nullptr);
        advert::instance->timer = advert::instance->maxTimer;  // paced: long enough since the last
        auto at = g.centreOf(leave);
        g.press(*at);
        g.step();
        g.release(*at);
        bool adSeen = false;
        for (int f = 0; f < 30 && !adSeen; ++f) {
            g.step();
            UiDump d(*g);
            adSeen = d.drawn("AdOverlay/Panel");
            const bool dimmed = adSeen || d.drawn("Canvas/WinPanel") || d.drawn("Canvas/LosePanel");
            EXPECT_TRUE(dimmed) << "frame " << f << " after the tap shows the world bright";
            if (adSeen) {
                EXPECT_FALSE(d.drawn("Canvas/Cards/Income")) << "seen through the ad";
            }
        }
        EXPECT_TRUE(adSeen) << "no interstitial came";
    }
}

}  // namespace
