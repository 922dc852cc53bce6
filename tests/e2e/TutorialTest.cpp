// The tutorial hand on the shipped game, before the start tap: it traces a figure eight that a
// player can see on the 1080 x 1920 screen, its trail follows it and is drawn over the game.
// The validator refuses a figure too small to see and a trail that never draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>  // editing the shipped content
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"
#include "presentation/infinityTut.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"

namespace {

using hewn::GameObject;
using hewn::TrailRenderer;
using hewn::Vec2;
using hewn::Vec3;
using hewn::test::GameOnAssets;
using nlohmann::json;

// Steps the shipped game until it accepts the start tap, then follows the tutorial hand and its
// trail from there. The fixture owns the game and keeps pointers to the hand and its trail, which
// the two tests on it share. One test gathers positions frame by frame and measures their bounding
// box; the other draws the same moment with and without the trail and compares the pixels. The
// last test needs no running game: it edits the scene's JSON and compares the validator's output
// line by line.
constexpr const char* kHand = "Canvas/Tutorial/Hand";

// Bounds in x and y of the points added so far; z is ignored. The limits start inverted, so the
// first point sets all four. With no points wide() and high() are negative, which fails a
// minimum-size check instead of passing it.
struct Box {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    void add(Vec3 p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    float wide() const { return maxX - minX; }
    float high() const { return maxY - minY; }
};

// The game up to the moment taps are taken, when the tutorial shows.
class TutorialHand : public ::testing::Test {
  protected:
    // Waits at most 600 frames, so a game that never accepts the tap fails on the asserts below
    // and does not hang. A fatal assert here also keeps the test body from running, so the tests
    // use hand and trail without a null check.
    void SetUp() override {
        for (int i = 0; i < 600 && !g.manager().acceptsStartTap(); ++i) g.step();
        hand = g->scene().find(kHand);
        ASSERT_NE(hand, nullptr) << kHand;
        ASSERT_TRUE(hand->activeInHierarchy()) << "the tutorial is not shown";
        auto* tut = hand->getComponent<hewn::infinityTut>();
        ASSERT_NE(tut, nullptr);
        trail = tut->tr.get();
        ASSERT_NE(trail, nullptr) << "the hand has no trail";
    }

    // Declared before the pointers into it; each test gets a fresh fixture and so its own game.
    GameOnAssets g;
    GameObject* hand = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TutorialHand, TracesAFigureEightYouCanSeeAndItsTrailFollows) {
    // One whole figure (4 pi / speed seconds) in screen pixels.
    Box path;
    // 360 frames are six seconds at 60 a second. A whole figure takes 4 pi / speed seconds, so it
    // fits in the window only when the speed is about 2.1 or more; a slower hand would be measured
    // on part of its path.
    for (int i = 0; i < 6 * 60; ++i) {
        g.step();
        path.add(hand->transform().position());
    }
    const float screenW = static_cast<float>(g->screenWidth());
    // Both limits are shares of the screen's width, the height limit too: on 1080 pixels they are
    // 324 wide and 108 high.
    EXPECT_GE(path.wide(), 0.3f * screenW) << "the figure is too narrow to see";
    EXPECT_GE(path.high(), 0.1f * screenW) << "the figure is too flat to see";
    EXPECT_GT(path.wide(), path.high()) << "the eight lies on its side";

    EXPECT_TRUE(trail->isActiveAndEnabled()) << "the trail never came on";
    EXPECT_TRUE(trail->emitting);
    // Fatal, because back() below needs at least one point.
    ASSERT_GE(trail->points().size(), 10u) << "the trail has no line";
    Box line;
    for (const auto& p : trail->points()) line.add(p.position);
    // The larger side counts, since the trail may at this moment lie along a part of the figure
    // that is nearly flat or nearly upright.
    EXPECT_GE(std::max(line.wide(), line.high()), 100) << "the trail is a dot";
    // Its head sits on the hand.
    EXPECT_LT(hewn::distance(trail->points().back().position, hand->transform().position()), 1.0f);
}

TEST_F(TutorialHand, ItsTrailIsDrawnAlongTheHandsPath) {
    // Gives the hand time to move and the trail time to gather points.
    g.seconds(1);
    constexpr int kW = 270, kH = 480;  // a quarter of the screen, the same shape
    hewn::RenderOptions options;
    // The scale k below needs screenWidth() to stay the game's own: 270 / 1080 is 0.25, while a
    // width of 270 there would give 1 and leave the points unscaled.
    options.adoptScreen = false;
    options.shadows = false;
    auto renderer = hewn::createOffscreenRenderer(*g, kW, kH, options);
    if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
    ASSERT_GE(trail->points().size(), 2u);
    std::vector<Vec2> points;
    const float k = static_cast<float>(kW) / static_cast<float>(g->screenWidth());
    // Copied before clear() empties the trail. One factor serves both axes because the small
    // picture has the screen's shape.
    for (const auto& p : trail->points()) points.push_back({p.position.x * k, p.position.y * k});

    renderer->drawFrame();
    const auto with = renderer->readPixels();
    // The game is not stepped between the two frames, so the trail is what differs between the
    // pictures.
    trail->clear();
    renderer->drawFrame();
    const auto without = renderer->readPixels();

    int changed = 0, off = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Four values per pixel, rows one after another; the loop below compares the first
            // three and skips the fourth.
            const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(with[i + c] - without[i + c]);
            // Ignores faint differences: 8 in each channel sums to 24 and is skipped, 9 in each
            // sums to 27 and counts.
            if (d <= 24) continue;
            ++changed;
            // Pixels count from the top, screen points from the bottom.
            const Vec2 at{x + 0.5f, static_cast<float>(kH - y) - 0.5f};
            float nearest = 1e9f;
            for (Vec2 p : points) nearest = std::min(nearest, (p - at).length());
            // 12 pixels here are 48 on the full screen. The distance is to the nearest trail
            // point, not to the line between points, so the margin also has to cover the gaps and
            // the trail's width.
            if (nearest > 12) ++off;
        }
    EXPECT_GE(changed, 100) << "the trail adds nothing to the picture";
    // Allows one changed pixel in twenty to stray; the division is whole, so 119 changed pixels
    // allow 5.
    EXPECT_LE(off, changed / 20) << "the trail is drawn away from the hand's path";
}

// The shipped content with the hand's or its trail's fields changed, validated.
hewn::test::HewnRun validateWith(const std::function<void(json& hand, json& trail)>& edit) {
    // The pointers lead into doc, so the edit runs inside this callback while doc is alive. If
    // several objects have the type, the last one visited is edited; if either is not found, the
    // expectation fails and the edit is skipped.
    return hewn::test::validateEdited("scenes/Game.json", [&](json& doc) {
        json* hand = nullptr;
        json* trail = nullptr;
        hewn::test::forEachObject(doc, [&](json& o) {
            if (o.value("type", "") == "infinityTut") hand = &o;
            if (o.value("type", "") == "TrailRenderer") trail = &o;
        });
        EXPECT_TRUE(hand && trail) << "the scene has no tutorial hand with a trail";
        if (hand && trail) edit(*hand, *trail);
    });
}

// Each case breaks one thing and lists the full output expected, so an extra, missing or reordered
// line fails as well.
TEST(TutorialContent, ValidateRefusesAFigureTooSmallToSeeAndATrailThatNeverDraws) {
    const std::string at =
        "scenes/Game.json: object 'Canvas/Tutorial/Hand': component infinityTut: ";
    struct Case {
        const char* name;
        std::function<void(json&, json&)> edit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a figure of 6 by 2 units",
         [](json& hand, json&) {
             // The scales are reaches to either side of the centre: 3 gives a figure 6 wide and 1
             // gives one 2 high, both under the 100 needed, so two lines are expected.
             hand["xScale"] = 3;
             hand["yScale"] = 1;
         },
         {at + "field 'xScale': the figure is 6 canvas units wide; at least 100 are needed to see "
               "it",
          at + "field 'yScale': the figure is 2 canvas units high; at least 100 are needed to see "
               "it"}},
        {"a trail that does not emit",
         [](json&, json& trail) { trail["emitting"] = false; },
         {at + "field 'tr': the trail's 'emitting' is off, so it never draws; switch the component "
               "off ('enabled') to hide it until the hand starts"}},
        {"a trail whose points never last",
         [](json&, json& trail) { trail["time"] = 0; },
         {at + "field 'tr': the trail's 'time' is 0 s, so no point stays to be drawn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = validateWith(c.edit);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(hewn::test::linesOf(r.out), c.lines) << r.out;
    }
}

}  // namespace
