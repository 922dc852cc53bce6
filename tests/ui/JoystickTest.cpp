// The floating joystick on the shipped game screen: nothing of it shows until a finger is down;
// the ring appears where the finger went down, the knob stays inside it and the axes read the
// drag in ring radii; both go when the finger lifts or the match ends under it. A finger that
// slides off an upgrade card steers at once; a tap on a card buys it and does not start.
#include <gtest/gtest.h>

#include "characters/PlayerMovement.h"
#include "platform/input/Joystick.h"
#include "platform/ui/UiSystem.h"
#include "support/GameOnAssets.h"
#include "support/UiDump.h"

using namespace hewn;
using test::Box;
using test::GameOnAssets;
using test::UiDump;

namespace {

constexpr const char* kRing = "Canvas/Joystick/Ring";
constexpr const char* kKnob = "Canvas/Joystick/Ring/Knob";

Input& input(GameOnAssets& g) {
    return *g->system<Input>();
}

Vec3 playerPos(GameOnAssets& g) {
    return g->scene().findObjectOfType<PlayerMovement>()->transform().position();
}

// Ring radius in screen pixels, from the dump of a held stick.
float ringRadius(const UiDump& d) {
    return d.rect(kRing)->w / 2;
}

TEST(Joystick, KnobInsideItsRingWhileHeldAndNothingDrawnAfterRelease) {
    struct Case {
        Vec2 drag;  // in ring radii, screen right and up
        Vec2 axes;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{0.5f, 0}, {0.5f, 0}},
        {{0, -1}, {0, -1}},
        {{-0.3f, 0.4f}, {-0.3f, 0.4f}},
        {{3, 0}, {1, 0}},
        {{3, 4}, {0.6f, 0.8f}},
        {{-10, -10}, {-0.70711f, -0.70711f}},
    };
    GameOnAssets g;
    g.untilTapsTaken();
    {
        UiDump d(*g);
        EXPECT_FALSE(d.anyDrawnUnder("Canvas/Joystick")) << "the stick shows before a touch";
    }
    // Away from the centre, left and right, high and low over the play area; each drag also as a
    // flick, the finger moving on within the frame it went down in.
    const Vec2 presses[] = {{260, 520}, {820, 1050}};
    for (Vec2 press : presses)
        for (bool flick : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(press.x) + "," + std::to_string(press.y) + " drag " +
                             std::to_string(c.drag.x) + "," + std::to_string(c.drag.y) +
                             (flick ? " in the press's frame" : ""));
                g.press(press);
                float radius = 0;
                if (!flick) {
                    g.step();
                    UiDump d(*g);
                    ASSERT_TRUE(d.drawn(kRing) && d.drawn(kKnob));
                    radius = ringRadius(d);
                    EXPECT_NEAR(d.rect(kRing)->cx(), press.x, 1);
                    EXPECT_NEAR(d.rect(kRing)->cy(), press.y, 1);
                } else {
                    radius = 150 * g->scene().find(kRing)->transform().lossyScale().x;
                }
                ASSERT_GT(radius, 20);
                // Screen up is the input file's y going down.
                g.move({press.x + c.drag.x * radius, press.y - c.drag.y * radius});
                g.step();
                UiDump d(*g);
                ASSERT_TRUE(d.drawn(kRing)) << "no ring under the finger";
                ASSERT_TRUE(d.drawn(kKnob)) << "no knob under the finger";
                const Box ring = *d.rect(kRing), knob = *d.rect(kKnob);
                EXPECT_NEAR(ring.cx(), press.x, 1) << "the ring sits where the finger went down";
                EXPECT_NEAR(ring.cy(), press.y, 1);
                const float kx = (knob.cx() - ring.cx()) / (ring.w / 2),
                            ky = -(knob.cy() - ring.cy()) / (ring.h / 2);
                EXPECT_NEAR(kx, c.axes.x, 0.02);
                EXPECT_NEAR(ky, c.axes.y, 0.02);
                EXPECT_LE(std::hypot(kx, ky), 1.0f + 0.02f) << "the knob leaves its ring";
                EXPECT_NEAR(input(g).axis("Horizontal"), c.axes.x, 1e-3);
                EXPECT_NEAR(input(g).axis("Vertical"), c.axes.y, 1e-3);
                g.release({press.x + c.drag.x * radius, press.y - c.drag.y * radius});
                g.step();
                UiDump after(*g);
                EXPECT_FALSE(after.anyDrawnUnder("Canvas/Joystick")) << "the stick stays";
                EXPECT_EQ(input(g).axis("Horizontal"), 0);
                EXPECT_EQ(input(g).axis("Vertical"), 0);
            }
}

TEST(Joystick, APressInTheBannersStripBeforeTheBannerComesSteers) {
    GameOnAssets g;
    g.untilTapsTaken();
    ASSERT_FALSE(UiDump(*g).banner()) << "the banner is already up";
    const Vec2 low{700, static_cast<float>(g->screenHeight()) - 40};
    g.press(low);
    g.step();
    g.move({low.x + 120, low.y});
    g.step();
    EXPECT_TRUE(g.manager().started());
    EXPECT_TRUE(UiDump(*g).drawn(kRing));
    EXPECT_GT(input(g).axis("Horizontal"), 0.5f);
    g.release({low.x + 120, low.y});
    g.step();
}

TEST(Joystick, TheRingKeepsItsShareOfTheScreenOnAnyScreen) {
    GameOnAssets g;
    EngineHost(*g).setScreen(540, 960, 200);  // half the size: half the ring in pixels
    g.untilTapsTaken();
    g.press({150, 400});
    g.step();
    const float radius = ringRadius(UiDump(*g));
    const float scale = g->scene().find("Canvas")->transform().lossyScale().x;
    EXPECT_LT(scale, 0.6f);
    EXPECT_NEAR(radius, 150 * scale, 1) << "the ring is 300 canvas units across";
    g.move({150 + radius / 2, 400});
    g.step();
    EXPECT_NEAR(input(g).axis("Horizontal"), 0.5f, 1e-3);
}

TEST(Joystick, NothingOfItStaysWhenTheMatchEndsUnderAHeldFinger) {
    GameOnAssets g;
    g.startMatch();
    g.press({300, 800});
    g.step();
    g.move({400, 700});
    g.step();
    ASSERT_TRUE(UiDump(*g).drawn(kRing));
    g.manager().setRemainingTime(0.05f);
    for (int i = 0; i < 120 && !g.manager().stopped(); ++i) {
        g.move({400 + static_cast<float>(i), 700});
        g.step();
    }
    ASSERT_TRUE(g.manager().stopped());
    // Held on through the end panel's arrival.
    for (int i = 0; i < 150; ++i) {
        g.move({420 + static_cast<float>(i % 30), 720});
        g.step();
        UiDump d(*g);
        ASSERT_FALSE(d.anyDrawnUnder("Canvas/Joystick")) << "frame " << i << " after the end";
        ASSERT_FALSE(d.anyDrawnUnder("Canvas/Tutorial")) << "the hint stays over the end";
        ASSERT_EQ(input(g).axis("Horizontal"), 0);
    }
    EXPECT_TRUE(UiDump(*g).drawn("Canvas/LosePanel")) << "no end panel came";
    g.release({420, 720});
    g.step();
    EXPECT_FALSE(UiDump(*g).anyDrawnUnder("Canvas/Joystick"));
}

TEST(Joystick, AFingerSlidingOffACardStartsTheMatchAndSteersAtOnce) {
    test::GameSetup setup;
    setup.prefs["price"] = 1000;
    GameOnAssets g(setup);
    g.untilTapsTaken();
    auto card = g.centreOf("Canvas/Cards/Income");
    ASSERT_TRUE(card);
    const int32_t balance = g.manager().totalprice;
    const Vec3 before = playerPos(g);
    g.press(*card);
    g.step();
    EXPECT_FALSE(g.manager().started()) << "a press on a card started the match";
    // Up off the card into the play area, then on up and to the right.
    const Vec2 off{card->x, card->y - 500};
    g.move(off);
    g.step();
    EXPECT_TRUE(g.manager().started()) << "sliding off the card did not start";
    UiDump d(*g);
    ASSERT_TRUE(d.drawn(kRing)) << "the finger that started the match does not hold the stick";
    EXPECT_NEAR(d.rect(kRing)->cx(), off.x, 1);
    EXPECT_NEAR(d.rect(kRing)->cy(), off.y, 1);
    g.move({off.x + 200, off.y - 200});
    g.seconds(1.0);
    const Vec3 after = playerPos(g);
    EXPECT_GT(after.x - before.x, 1.0f) << "the held press does not steer";
    EXPECT_GT(after.z - before.z, 1.0f) << "the held press does not steer";
    g.release({off.x + 200, off.y - 200});
    g.step();
    EXPECT_EQ(g.manager().totalprice, balance) << "a card that the finger left was bought";
    EXPECT_EQ(g->prefs().getInt("pricelevel", 0), 0);
}

TEST(Joystick, ACardTapBuysWhenAffordableAndDoesNotStart) {
    struct Case {
        int32_t balance;
        bool buys;
    } cases[] = {{99, false}, {100, true}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance));
        test::GameSetup setup;
        setup.prefs["price"] = c.balance;
        GameOnAssets g(setup);
        g.untilTapsTaken();
        auto card = g.centreOf("Canvas/Cards/Income");
        ASSERT_TRUE(card);
        // Off the card's centre, as a thumb lands.
        const Vec2 at{card->x - 60, card->y + 40};
        g.press(at);
        g.step();
        g.move({at.x + 8, at.y - 6});
        g.step();
        EXPECT_EQ(input(g).axis("Horizontal"), 0) << "a press on a card steers";
        EXPECT_FALSE(UiDump(*g).anyDrawnUnder("Canvas/Joystick")) << "a ring under the card";
        g.release({at.x + 8, at.y - 6});
        g.step();
        EXPECT_FALSE(g.manager().started()) << "a card tap started the match";
        EXPECT_FALSE(UiDump(*g).anyDrawnUnder("Canvas/Joystick"));
        EXPECT_EQ(g->prefs().getInt("pricelevel", 0), c.buys ? 1 : 0);
        EXPECT_EQ(g.manager().totalprice, c.buys ? c.balance - 100 : c.balance);
    }
}

}  // namespace
