// The world watcher over autoplay on every shipped level with several seeds: nobody thrown,
// nobody sliding that nobody steers, no log on the back of a character that is down, no piece
// of a cut tree hanging. And on content whose cut blocks cannot drop, it sees the hanging piece
// (as does the world dump) and the run fails. A push that nobody steers counts as a slide once it
// has carried the character a few centimetres, not for a frame's nudge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>  // trace lines, and editing the shipped content
#include <string>
#include <tuple>
#include <vector>

#include "characters/Movementparent.h"
#include "harness/WorldWatcher.h"
#include "platform/physics/Rigidbody.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::isEvent;
using nlohmann::json;

using hewn::test::kShippedLevels;
// Long enough for cuts, knock-downs, deliveries and revivals (trees regrow every 4 or 5 s);
// every level's whole match, seed 1, is watched by the levels test.
constexpr int kSeconds = 40;

std::string watchRun(const hewn::test::TempDir& dir, int level, int seed, double seconds,
                     const std::string& more = "") {
    return "--headless --autoplay --level " + std::to_string(level) + " --seed " +
           std::to_string(seed) + " --seconds " + std::to_string(seconds) + " --prefs " +
           (dir.path / "prefs.json").string() + " --trace " + (dir.path / "trace.jsonl").string() +
           more;
}

std::string faultsIn(const std::vector<json>& trace) {
    std::string out;
    for (const json& e : trace)
        if (isEvent(e, "watch")) out += e.dump() + "\n";
    return out;
}

class WorldWatch : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WorldWatch, AutoplayKeepsTheWorldAsAPlayerExpectsIt) {
    const auto [level, seed] = GetParam();
    hewn::test::TempDir dir;
    hewn::test::HewnRun run = hewn::test::runHewn(watchRun(dir, level, seed, kSeconds));
    const std::vector<json> trace = hewn::test::readTrace(dir.path / "trace.jsonl");
    EXPECT_EQ(faultsIn(trace), "");
    EXPECT_EQ(run.status, 0) << run.out;
    bool started = false;
    for (const json& e : trace)
        started = started || (isEvent(e, "match") && e.value("state", "") == "running");
    EXPECT_TRUE(started) << "the bot never started the match";
}

INSTANTIATE_TEST_SUITE_P(Shipped, WorldWatch,
                         ::testing::Combine(::testing::Range(0, kShippedLevels),
                                            ::testing::Values(2, 3)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Tree blocks without gravity stay where they were when the block under them is cut.
TEST(WorldWatchFaults, APieceLeftHangingIsSeenByTheWatcherAndTheDump) {
    hewn::test::EditedAssets assets;
    const hewn::test::TempDir& dir = assets.dir;
    for (const char* name : {"TreeA", "TreeB", "TreeC"}) {
        assets.edit("templates/" + std::string(name) + ".json", [](json& doc) {
            hewn::test::forEachObject(doc, [](json& o) {
                if (o.value("type", "") == "Rigidbody" && o.value("mass", 0.0) == 2.0)
                    o["useGravity"] = false;
            });
        });
    }
    std::string dumps;
    for (int t = 10; t <= 40; t += 2)
        dumps += json{{"t", t}, {"do", "dump"}, {"what", "world"}}.dump() + "\n";
    dir.write("input.jsonl", dumps);
    hewn::test::HewnRun run = hewn::test::runHewn(watchRun(
        dir, 0, 1, 40, " " + assets.args() + " --input " + (dir.path / "input.jsonl").string()));
    const std::vector<json> trace = hewn::test::readTrace(dir.path / "trace.jsonl");
    EXPECT_NE(run.status, 0) << "a run with faults passed";
    EXPECT_NE(run.out.find("hangs"), std::string::npos) << run.out;
    bool hangs = false;
    for (const json& e : trace) hangs = hangs || (isEvent(e, "watch") && e["fault"] == "hangs");
    EXPECT_TRUE(hangs) << faultsIn(trace);
    // Some dump shows a standing tree whose lowest piece floats: on the flat ground of the
    // first level a standing column's lowest piece has its centre half a block (0.3 m) up.
    bool gap = false;
    for (const json& e : trace) {
        if (!isEvent(e, "world")) continue;
        for (const json& tree : e["trees"]) {
            const json& blocks = tree["blocks"];
            gap = gap ||
                  (tree["standing"] == true && !blocks.empty() && blocks[0].get<double>() > 0.6);
        }
    }
    EXPECT_TRUE(gap) << "no dump showed the hanging piece";
}

// The player, standing idle in a running match, is given a speed along the ground before each of
// a number of frames, as an unseen push would; the brake takes most of it each step.
TEST(WorldWatchFaults, AnUnsteeredPushIsASlideOnlyOnceItCarriesTheCharacterAway) {
    struct Case {
        const char* what;
        float speed;  // m/s, set before each frame
        int frames;
        bool slide;
    };
    const Case cases[] = {
        {"a nudge as it gets up", 0.6f, 2, false},
        {"a push that goes on", 0.6f, 20, true},
    };
    for (const Case& c : cases) {
        hewn::test::GameOnAssets game(hewn::test::onLevel(0));
        auto& watcher =
            hewn::EngineHost(*game).addSystem(std::make_unique<hewn::app::WorldWatcher>(nullptr));
        game.startMatch();
        game.seconds(2);  // well past the last steering
        hewn::Rigidbody& body = *game.movementOf(0)->gameObject().getComponent<hewn::Rigidbody>();
        ASSERT_EQ(watcher.faults(), 0) << c.what;
        for (int i = 0; i < c.frames; ++i) {
            body.setVelocity({c.speed, body.velocity().y, 0});
            game.step();
        }
        game.seconds(1);
        EXPECT_EQ(watcher.faults() > 0, c.slide) << c.what;
    }
}

}  // namespace
