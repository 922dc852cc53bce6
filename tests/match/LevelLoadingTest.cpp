// Level choice and placement, the coin display at load, the screen-shape rule and start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "MatchWorld.h"
#include "match/Gamemanager.h"
#include "platform/navigation/Navigation.h"
#include "presentation/CameraMovement.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::MatchOptions;
using hewn::test::MatchWorld;

namespace {

// These tests check what start-up makes of the stored level, the scene's own level number and the
// screen size. Most of them seed the preferences before the load, step one frame and then read the
// placed level, caption, clock and labels. placedLevel finds the level by looking for the object
// names Level0 to Level2; it returns -1 when none is there and records a failure when there are
// two. The last test follows the start-up routine frame by frame until a held pointer starts the
// match.
int placedLevel(MatchWorld& w) {
    int found = -1;
    for (int i = 0; i < 3; ++i)
        if (w.count("Level" + std::to_string(i)) == 1) {
            EXPECT_EQ(found, -1) << "two levels placed";
            found = i;
        }
    return found;
}

TEST(LevelLoading, FirstRunLoadsLevelZeroWithNoCoins) {
    MatchWorld w;
    w.start();
    w.step();
    EXPECT_EQ(placedLevel(w), 0);
    EXPECT_TRUE(w.active("ground0"));
    EXPECT_FALSE(w.active("ground1"));
    EXPECT_EQ(w.gm().levelno, 0);
    EXPECT_EQ(w.text("caption"), "LEVEL 1");
    EXPECT_EQ(w.text("coins"), "0");
    EXPECT_EQ(w.text("coins2"), "0");
    EXPECT_EQ(w.text("clock"), "01:30");
}

TEST(LevelLoading, StoredLevelPastTheListDrawsATemplateAndKeepsCounting) {
    std::set<int> seen;
    for (int seed = 0; seed < 12; ++seed) {
        MatchWorld w;
        w.start([&](Engine& e) {
            e.random().reseed(static_cast<uint64_t>(seed));
            e.prefs().setInt("level", 3);
        });
        w.step();
        const int level = placedLevel(w);
        // This must stop the test on failure, since a -1 cast to size_t below would index far
        // outside leveltime.
        ASSERT_GE(level, 0);
        seen.insert(level);
        EXPECT_TRUE(w.active("ground" + std::to_string(level)));
        // The clock follows the template that was drawn, while the level number and caption follow
        // the stored 3: drawing template 1 gives 60 seconds under "LEVEL 4".
        EXPECT_EQ(w.gm().fullTime(), w.opt.leveltime[static_cast<size_t>(level)]);
        EXPECT_EQ(w.gm().levelno, 3);
        EXPECT_EQ(w.text("caption"), "LEVEL 4");
    }
    // Across the twelve seeds each of the three templates has to come up at least once.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(LevelLoading, EditorLevelWinsOverTheStore) {
    MatchWorld w(MatchOptions{.levelno = 2});
    w.start([](Engine& e) { e.prefs().setInt("level", 1); });
    w.step();
    EXPECT_EQ(placedLevel(w), 2);
    EXPECT_EQ(w.text("caption"), "LEVEL 3");
    EXPECT_EQ(w.text("clock"), "00:45");
}

TEST(LevelLoading, DamagedNegativeStoredLevelPlaysTheFirstLevel) {
    MatchWorld w;
    w.start([](Engine& e) { e.prefs().setInt("level", -5); });
    w.step();
    EXPECT_EQ(placedLevel(w), 0);
    EXPECT_EQ(w.text("caption"), "LEVEL 1");
}

TEST(LevelLoading, CreativesPlacesNothingButKeepsClockAndCaption) {
    MatchWorld w(MatchOptions{.levelno = 1, .creatives = true});
    w.start();
    w.step();
    EXPECT_EQ(placedLevel(w), -1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.active("ground" + std::to_string(i)));
    EXPECT_EQ(w.text("clock"), "01:00");
    EXPECT_EQ(w.text("caption"), "LEVEL 2");
}

TEST(LevelLoading, StoredBalanceShownInEveryLabelWithAPunch) {
    MatchWorld w;
    w.start([](Engine& e) { e.prefs().setInt("price", 12345); });
    w.step();
    EXPECT_EQ(w.gm().totalprice, 12345);
    EXPECT_EQ(w.text("coins"), "12345");
    Transform& label = w.object("coins").transform();
    float swing = 0;
    for (int i = 0; i < 30; ++i) {
        w.step();
        // The distance from scale 1 is taken without its sign, so a punch counts whether the label
        // grows or shrinks first.
        swing = std::max(swing, std::abs(label.localScale().x - 1));
    }
    EXPECT_GT(swing, 0.05f);
    w.run(0.5);
    EXPECT_TRUE(approx(label.localScale(), Vec3{1, 1, 1}));
}

TEST(LevelLoading, MissingLevelTimeIsAContentErrorNamingTheField) {
    MatchWorld w(MatchOptions{.levelno = 2, .leveltime = {90, 60}});
    w.start();
    w.step();
    EXPECT_TRUE(w.engine->log().contains("'leveltime'"));
}

TEST(LevelLoading, SceneStartBuildsTheNavigationMesh) {
    MatchWorld w(MatchOptions{.navigation = true});
    w.start();
    Navigation& nav = *w.engine->system<Navigation>();
    EXPECT_FALSE(nav.hasNavMesh());
    w.step();
    EXPECT_TRUE(nav.hasNavMesh());
    // Clearing the mesh first makes the next check depend on Buildnavmesh alone and not on the
    // mesh left from start-up.
    nav.clear();
    w.gm().Buildnavmesh();
    EXPECT_TRUE(nav.hasNavMesh());
}

// The limit is height divided by width: 2052 / 1080 is exactly 1.9 and keeps 60 degrees, while
// 2053 / 1080 is about 1.901 and widens the view to 70.
struct ScreenCase {
    int w, h;
    float fov;
};

TEST(LevelLoading, TallScreensWidenTheView) {
    const ScreenCase cases[] = {
        {1080, 1920, 60},  // 16:9
        {1080, 2052, 60},  // exactly 1.9
        {1080, 2053, 70},  // just over
        {1080, 2160, 70},  // 2.0
    };
    for (const auto& c : cases) {
        MatchWorld w(MatchOptions{.screenW = c.w, .screenH = c.h});
        w.start();
        w.step();
        EXPECT_FLOAT_EQ(w.camera().fieldOfView, c.fov) << c.w << " x " << c.h;
        EXPECT_EQ(w.engine->time().targetFrameRate, 60);
    }
}

TEST(LevelLoading, StartUpMovesTheCameraAndOpensTapsAfterTwoSeconds) {
    MatchWorld w;
    w.start();
    w.step();
    EXPECT_EQ(w.matchStates(), std::vector<std::string>{"startup"});
    Transform& cam = w.camera().transform();
    // The pointer goes down once and is never released, so the start at the end shows that a press
    // made too early still counts while it is held.
    w.input().injectPointerDown({540, 200});  // held from the first frame on
    // Frame 1 started the routine; its first wait ends on frame 61 (1 s later).
    w.step(59);
    EXPECT_TRUE(approx(cam.position(), Vec3{0, 10, -10}));
    w.step(1 + 42);  // the 0.7 s move
    EXPECT_TRUE(approx(cam.position(), Vec3{0, 6, -4}, 1e-3f));
    EXPECT_TRUE(approx(cam.eulerAngles(), Vec3{35, 10, 0}, 1e-2f));
    EXPECT_FALSE(w.active("tut"));
    EXPECT_FALSE(w.object("Camera").getComponent<CameraMovement>()->enabled());
    // The frames so far add up as 1 + 59 + 43 + 17 = 120, and one more reaches frame 121, where
    // the two seconds are over.
    w.step(17);  // frame 120: the second wait is not over
    EXPECT_FALSE(w.gm().acceptsStartTap());
    w.step();  // frame 121: taps accepted from the next frame tick on
    EXPECT_TRUE(w.gm().acceptsStartTap());
    EXPECT_TRUE(w.object("Camera").getComponent<CameraMovement>()->enabled());
    EXPECT_FALSE(w.gm().started());
    w.step();
    EXPECT_TRUE(w.gm().started());
    EXPECT_TRUE(w.active("tut"));
    EXPECT_EQ(w.matchStates(), (std::vector<std::string>{"startup", "waiting", "running"}));
}

}  // namespace
