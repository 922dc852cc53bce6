// A resized window: the game's view keeps a portrait shape (9:16 to 9:21) in any window, and the
// match's clock, caption, coins, scoreboard and the ad banner stay whole on the new screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/EngineHost.h"
#include "platform/render/Window.h"
#include "support/GameOnAssets.h"

using namespace hewn;
using namespace hewn::test;

TEST(Resize, AnyWindowShapeGivesACentredPortraitView) {
    struct Case {
        int w, h;
        ViewRect view;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},       // the game's own shape
        {1920, 1080, {656, 0, 608, 1080}},  // landscape: bars left and right
        {1000, 1000, {218, 0, 563, 1000}},
        {540, 1200, {0, 0, 540, 1200}},    // taller, up to 9:21: the whole window
        {540, 1500, {0, 120, 540, 1260}},  // taller than 9:21: bars above and below
        {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        ViewRect v = portraitView(c.w, c.h);
        EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.view.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.view.height) << c.w << "x" << c.h;
    }
}

TEST(Resize, TheClockCaptionCoinsScoreboardAndBannerStayOnTheResizedScreen) {
    GameOnAssets g;
    g.startMatch();
    g.seconds(3);  // the banner is up
    const char* always[] = {"Canvas/Gameplay/Clock",
                            "Canvas/Gameplay/LevelCaption",
                            "Canvas/Gameplay/Coins",
                            "Canvas/Gameplay/Scoreboard/Row1",
                            "Canvas/Gameplay/Scoreboard/Row2",
                            "Canvas/Gameplay/Scoreboard/Row3",
                            "AdOverlay/Banner"};
    const float dpi = g->dpi();
    // What the letterboxed window hands the game after a resize: another 9:16 screen.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1440, 2560}, std::pair{608, 1080}}) {
        EngineHost(*g).setScreen(w, h, dpi);
        g.seconds(1);
        for (const char* path : always) {
            GameObject* o = g->scene().find(path);
            ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is gone at " << w << "x" << h;
            for (Vec2 c : o->getComponent<RectTransform>()->screenCorners()) {
                EXPECT_GE(c.x, -0.5f) << path << " at " << w << "x" << h;
                EXPECT_LE(c.x, w + 0.5f) << path << " at " << w << "x" << h;
                EXPECT_GE(c.y, -0.5f) << path << " at " << w << "x" << h;
                EXPECT_LE(c.y, h + 0.5f) << path << " at " << w << "x" << h;
            }
        }
    }
}
