// The match clock and its dial, the start tap and its button test, and the developer key.
#include <gtest/gtest.h>

#include "MatchWorld.h"
#include "characters/Movementparent.h"
#include "match/Gamemanager.h"
#include "platform/core/EngineHost.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "presentation/ButtonManager.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::MatchOptions;
using hewn::test::MatchWorld;

namespace {

float dial(MatchWorld& w) {
    return w.object("dial").getComponent<Image>()->fillAmount;
}

TEST(Clock, StillBeforeTheTapThenCountsDown) {
    MatchWorld w;
    w.start();
    w.run(3.0);
    EXPECT_EQ(w.text("clock"), "01:30");
    EXPECT_FLOAT_EQ(dial(w), 1.0f);
    w.startMatch();
    const double tapped = w.engine->time().time;
    // Each frame tick takes its own frame's time off, from the tap's frame on.
    while (w.engine->time().time < tapped + 30.5 - 1e-9) w.step();
    EXPECT_EQ(w.text("clock"), "00:59");
    EXPECT_NEAR(dial(w), 59.5f / 90.0f, 0.01f);
}

struct FormatCase {
    float t;
    const char* shown;
};

TEST(Clock, FormatsMinutesAndSecondsWithTwoDigits) {
    const FormatCase cases[] = {
        {90, "01:30"}, {59.5f, "00:59"}, {0, "00:00"}, {605.9f, "10:05"}, {6000, "100:00"}};
    MatchWorld w;
    w.start();
    w.step();
    for (const auto& c : cases) {
        w.gm().DisplayTime(c.t);
        EXPECT_EQ(w.text("clock"), c.shown) << c.t;
    }
}

TEST(Clock, ExactlyZeroGoesOnAndBelowZeroEnds) {
    MatchWorld w(MatchOptions{.leveltime = {0, 0, 0}});
    w.start();
    w.run(3.0);
    // A clock of exactly 0 before the tap does not end the match.
    EXPECT_FALSE(w.gm().stopped());
    EXPECT_EQ(w.text("clock"), "00:00");
    w.input().injectPointerDown({540, 200});
    w.step();
    EXPECT_TRUE(w.gm().started());
    // The tap's frame took nothing off yet; the next frame goes below 0 and ends it.
    EXPECT_FALSE(w.gm().stopped());
    w.step();
    EXPECT_TRUE(w.gm().stopped());
    EXPECT_EQ(w.text("clock"), "00:00");
    const float frozen = w.gm().remainingTime();
    w.run(1.0);
    EXPECT_EQ(w.gm().remainingTime(), frozen);
    EXPECT_EQ(w.text("clock"), "00:00");
    EXPECT_EQ(w.matchStates().back(), "ended");
}

TEST(StartTap, TapOnAButtonIsIgnoredUntilThePointerSlidesOff) {
    MatchWorld w;
    w.start();
    w.run(2.5);
    w.input().injectPointerDown({540, 960});  // the card in the middle of the screen
    w.step(5);
    EXPECT_FALSE(w.gm().started());
    EXPECT_TRUE(w.competitor("Rival1").isfall == false);
    w.input().injectPointerMove({540, 1100});  // still on the card
    w.step();
    EXPECT_FALSE(w.gm().started());
    w.input().injectPointerMove({540, 300});  // off it, still held
    w.step();
    EXPECT_TRUE(w.gm().started());
}

TEST(StartTap, ReleasedPointerStartsNothing) {
    MatchWorld w;
    w.start();
    w.run(2.5);
    w.input().injectPointerMove({540, 200});
    w.step(5);
    EXPECT_FALSE(w.gm().started());
}

TEST(StartTap, FreesEveryCharacterAndFadesTheGameplayIn) {
    MatchWorld w;
    w.start();
    w.step();
    for (const char* who : {"Player", "Rival1", "Rival2"}) w.competitor(who).isfall = true;
    EXPECT_FALSE(w.object("Cards").getComponent<ButtonManager>()->frozen());
    w.startMatch();
    for (const char* who : {"Player", "Rival1", "Rival2"})
        EXPECT_FALSE(w.competitor(who).isfall) << who;
    EXPECT_TRUE(w.object("Cards").getComponent<ButtonManager>()->frozen());
    w.run(0.5);
    EXPECT_FLOAT_EQ(w.object("gameplay").getComponent<CanvasGroup>()->alpha, 1.0f);
}

TEST(DeveloperKey, FErasesProgressOnlyWithDevKeys) {
    for (bool dev : {false, true}) {
        MatchWorld w;
        w.start([&](Engine& e) {
            EngineHost(e).setDevKeys(dev);
            e.prefs().setInt("level", 4);
            e.prefs().setInt("price", 70);
            e.prefs().setInt("pricelevel", 2);
        });
        w.step();
        w.input().injectKey(Key::F, true);
        w.step();
        EXPECT_EQ(w.prefs().getInt("level"), dev ? 0 : 4);
        EXPECT_EQ(w.prefs().hasKey("pricelevel"), !dev);
        EXPECT_EQ(w.prefs().getInt("price"), dev ? 1000 : 70);
        // The running match keeps the balance it has.
        EXPECT_EQ(w.gm().totalprice, 70);
        EXPECT_EQ(w.text("coins"), "70");
    }
}

}  // namespace
