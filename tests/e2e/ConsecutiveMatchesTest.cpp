// Consecutive autoplay matches in one run: the bot plays the second match as it played the
// first, even though the interstitial shown with the new scene took its first press, and it
// closes that ad with a tap on its Close, as a person would: the ad never closes by itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>  // trace lines
#include <vector>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

TEST(ConsecutiveMatches, TheBotScoresInEveryMatchAfterAReload) {
    hewn::test::TempDir dir;
    auto run = hewn::test::runHewn("--headless --autoplay --matches 2 --seed 1 --prefs " +
                                   (dir.path / "prefs.json").string() + " --trace " +
                                   (dir.path / "trace.jsonl").string());
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<int> playerPoints;
    int adsClosed = 0;
    double closeTappedAt = -1;
    for (const nlohmann::json& e : hewn::test::readTrace(dir.path / "trace.jsonl")) {
        if (e.value("ev", "") == "click" && e.value("path", "") == "AdOverlay/Panel/Close")
            closeTappedAt = e.value("t", 0.0);
        if (e.value("ev", "") == "ad" && e.value("what", "") == "close") {
            ++adsClosed;
            EXPECT_GE(closeTappedAt, 0)
                << "an ad closed at " << e.value("t", 0.0) << " s with nobody tapping its Close";
            closeTappedAt = -1;
        }
        if (e.value("ev", "") != "match" || e.value("state", "") != "ended") continue;
        for (const nlohmann::json& row : e["board"])
            if (row.value("row", -1) == 0) playerPoints.push_back(row.value("points", 0));
    }
    ASSERT_EQ(playerPoints.size(), 2u);
    EXPECT_GT(playerPoints[0], 0);
    EXPECT_GT(playerPoints[1], 0) << "the bot stood still after the reload";
    EXPECT_GE(adsClosed, 1) << "the interstitial between the matches never closed";
}

}  // namespace
