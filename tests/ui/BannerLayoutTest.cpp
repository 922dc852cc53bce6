// The shipped layout on portrait phone shapes and the desktop window, read from the UI dump: the
// ad banner is the bottom edge of the safe area, so cards, prices, the HOME pin and every button
// sit above it with or without a banner; panels dim the whole screen; touch targets are 48 dp on
// a phone; the end headlines leave the scoreboard's rows readable; captions are 48 px.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Movementparent.h"
#include "characters/PlayerMovement.h"
#include "platform/render/Camera.h"
#include "presentation/CameraMovement.h"
#include "support/GameOnAssets.h"
#include "support/UiDump.h"

using namespace hewn;
using test::Box;
using test::GameOnAssets;
using test::UiDump;

namespace {

struct Shape {
    const char* name;
    int w, h;
    float dpi;
    bool phone;
};

const Shape kShapes[] = {
    {"1080x1920 phone", 1080, 1920, 401, true}, {"1080x2400 phone", 1080, 2400, 420, true},
    {"720x1600 phone", 720, 1600, 320, true},   {"1440x3200 phone", 1440, 3200, 560, true},
    {"desktop window", 540, 960, 96, false},
};

// What the player needs on each screen: drawn, on the screen and clear of the banner.
void expectClearOfBanner(const UiDump& d, const std::vector<std::string>& paths,
                         const Box& banner) {
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(d.drawn(p)) << "not drawn";
        const Box r = *d.rect(p);
        EXPECT_TRUE(r.inside(d.screen())) << r << " leaves the screen";
        EXPECT_FALSE(r.overlaps(banner)) << r << " lies under the banner " << banner;
    }
}

void expectTouchTargets(const UiDump& d, const std::vector<std::string>& paths, float dpi) {
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        const Box r = *d.rect(p);
        EXPECT_GE(r.w / (dpi / 160), 48) << r;
        EXPECT_GE(r.h / (dpi / 160), 48) << r;
    }
}

// The banner's strip: the dump's once it shows, checked against where the network puts it.
Box untilBanner(GameOnAssets& g) {
    for (int i = 0; i < 600 && !UiDump(*g).banner(); ++i) g.step(6);
    auto b = UiDump(*g).banner();
    EXPECT_TRUE(b) << "no banner came";
    return b.value_or(Box{});
}

std::vector<std::string> cardParts() {
    std::vector<std::string> out;
    for (const char* card : {"Income", "Cutting"}) {
        const std::string c = std::string("Canvas/Cards/") + card;
        for (const char* part : {"", "/Icon", "/Title", "/Level", "/Price"})
            out.push_back(c + part);
    }
    return out;
}

TEST(BannerLayout, NothingThePlayerNeedsLiesUnderTheBanner) {
    const std::vector<std::string> settings = {"Canvas/SettingsPanel",
                                               "Canvas/SettingsPanel/Sound",
                                               "Canvas/SettingsPanel/Music",
                                               "Canvas/SettingsPanel/Vibration",
                                               "Canvas/SettingsPanel/CameraShake",
                                               "Canvas/SettingsPanel/Language",
                                               "Canvas/SettingsPanel/Close"};
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        GameOnAssets g;
        EngineHost(*g).setScreen(s.w, s.h, s.dpi);
        g.untilTapsTaken();
        // Before the banner: where the cards stand is where they stay once it comes.
        UiDump early(*g);
        ASSERT_FALSE(early.banner()) << "the banner came before taps are taken";
        const Box banner = untilBanner(g);
        EXPECT_NEAR(banner.bottom(), static_cast<float>(s.h), 1);
        UiDump start(*g);
        std::vector<std::string> needed = cardParts();
        needed.push_back("Canvas/Settings");
        expectClearOfBanner(start, needed, banner);
        expectClearOfBanner(early, needed, banner);
        for (const std::string& p : needed) {
            SCOPED_TRACE(p);
            EXPECT_NEAR(early.rect(p)->y, start.rect(p)->y, 0.5f) << "moved when the banner came";
        }

        // The settings panel over its dimming.
        auto gear = g.centreOf("Canvas/Settings");
        ASSERT_TRUE(gear);
        g.tap({gear->x - 10, gear->y + 10});
        UiDump open(*g);
        expectClearOfBanner(open, settings, banner);
        ASSERT_TRUE(open.drawn("Canvas/SettingsDim")) << "nothing dims behind the settings";
        EXPECT_TRUE(open.screen().inside(*open.rect("Canvas/SettingsDim"), 1 + banner.h));
        if (s.phone) expectTouchTargets(open, settings, s.dpi);
        if (s.phone) expectTouchTargets(open, {"Canvas/Settings"}, s.dpi);
        auto close = g.centreOf("Canvas/SettingsPanel/Close");
        g.tap({close->x + 30, close->y - 10});
        ASSERT_FALSE(UiDump(*g).drawn("Canvas/SettingsPanel")) << "Close did not close";

        // In the match: the HUD, and the HOME pin while the house lies below the screen.
        g.startMatch();
        g.step(30);
        auto* player = g.movementOf(0);
        ASSERT_NE(player, nullptr);
        player->logindex = 1;
        Camera* cam = Camera::main(g->scene());
        ASSERT_NE(cam, nullptr);
        cam->gameObject().getComponent<CameraMovement>()->stop = true;
        cam->transform().setPosition(cam->transform().position() + Vec3{0, 0, 40});
        g.step(3);
        UiDump match(*g);
        expectClearOfBanner(match,
                            {"Canvas/Gameplay/LevelCaption", "Canvas/Gameplay/Coins/Balance",
                             "Canvas/HomeMarker/Pin/Body", "Canvas/HomeMarker/Pin/Body/Label",
                             "Canvas/HomeMarker/Pin/Arrow", "Canvas/Settings"},
                            banner);
        player->logindex = 0;

        // The lose panel's controls, the last one once the reward has landed.
        g.manager().setRemainingTime(0.05f);
        g.seconds(2.0);
        UiDump lost(*g);
        ASSERT_TRUE(lost.drawn("Canvas/LosePanel")) << "no lose panel";
        EXPECT_TRUE(lost.screen().inside(*lost.rect("Canvas/LosePanel"), 1 + banner.h));
        expectClearOfBanner(lost,
                            {"Canvas/LosePanel/Headline", "Canvas/LosePanel/Reward/Amount",
                             "Canvas/LosePanel/Claim"},
                            banner);
        auto claim = g.centreOf("Canvas/LosePanel/Claim");
        g.tap(*claim);
        for (int i = 0; i < 600 && !UiDump(*g).drawn("Canvas/LosePanel/Continue"); ++i) g.step(6);
        UiDump paid(*g);
        expectClearOfBanner(paid, {"Canvas/LosePanel/Continue"}, banner);
        if (s.phone)
            expectTouchTargets(paid, {"Canvas/LosePanel/Claim", "Canvas/LosePanel/Continue"},
                               s.dpi);
    }
}

// Six competitors: the headline stands clear of every row of the board it lies over.
TEST(BannerLayout, EndHeadlinesLeaveTheBoardsRowsClear) {
    for (const Shape& s : kShapes)
        for (bool win : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (win ? " win" : " lose"));
            test::GameSetup setup;
            setup.level = 8;  // five rivals
            GameOnAssets g(setup);
            EngineHost(*g).setScreen(s.w, s.h, s.dpi);
            g.startMatch();
            if (win)
                g.manager().WIn();
            else
                g.manager().setRemainingTime(0.05f);
            g.seconds(2.0);
            UiDump d(*g);
            const std::string panel = win ? "Canvas/WinPanel" : "Canvas/LosePanel";
            ASSERT_TRUE(d.drawn(panel));
            const Box headline = *d.rect(panel + "/Headline");
            int rows = 0;
            for (int r = 1; r <= 6; ++r) {
                const std::string row = "Canvas/Gameplay/Scoreboard/Row" + std::to_string(r);
                if (!d.drawn(row)) continue;
                ++rows;
                EXPECT_FALSE(d.rect(row)->overlaps(headline))
                    << row << " " << *d.rect(row) << " under " << headline;
            }
            EXPECT_EQ(rows, 6);
            if (win && s.phone) expectTouchTargets(d, {"Canvas/WinPanel/Next"}, s.dpi);
            if (auto banner = d.banner(); banner && win)
                expectClearOfBanner(d, {panel + "/Next"}, *banner);
        }
}

// The HUD, the scoreboard, the signs, the cards, the hint and HOME.
TEST(BannerLayout, CaptionsAreAtLeast48PixelsOnTheReferenceScreen) {
    GameOnAssets g;
    g.untilTapsTaken();
    untilBanner(g);
    UiDump d(*g);
    int seen = 0;
    for (const auto& gr : d.json["graphics"]) {
        const std::string p = gr["path"];
        const bool caption = p.rfind("Canvas/Gameplay/", 0) == 0 ||
                             p.rfind("Canvas/Signs/", 0) == 0 || p.rfind("Canvas/Cards/", 0) == 0 ||
                             p == "Canvas/Tutorial/Hint" || p == "Canvas/HomeMarker/Pin/Body/Label";
        if (!caption || !gr.contains("fontPx")) continue;
        ++seen;
        EXPECT_GE(gr["fontPx"].get<float>(), 48) << p;
    }
    // Rows, level, clock, balance; signs; two cards' title, level and price; hint; HOME.
    EXPECT_EQ(seen, 6 + 3 + 6 + 6 + 1 + 1);
}

}  // namespace
