// A match on the shipped game that the clock ends while rivals' logs are still flying to their
// houses: those logs land on nothing, so every house shows exactly as many tiles as its builder
// has points on the final board.
#include <gtest/gtest.h>

#include <string>

#include "support/GameOnAssets.h"

namespace {

using hewn::test::GameOnAssets;
using hewn::test::GameSetup;

// Tiles reserved for logs still on their way, over every competitor's house.
int tilesInFlight(GameOnAssets& g) {
    int n = 0;
    for (size_t row = 0; row < g.manager()._allcharcter.size(); ++row)
        if (hewn::Movementparent* m = g.movementOf(row); m && m->_newhouse)
            n += GameOnAssets::inFlight(*m->_newhouse);
    return n;
}

TEST(LateLog, LogsLandingAfterTheClockEndsRevealAndScoreNothing) {
    constexpr int kLevel = 0;
    // A first run finds when, after the start tap, rivals first have a few logs in the air.
    int burstFrame = -1;
    {
        GameOnAssets g(GameSetup{.level = kLevel, .seed = 1, .prefs = {}, .overrides = {}});
        g.startMatch();
        for (int f = 0; f < 80 * 60 && burstFrame < 0 && !g.manager().stopped(); ++f) {
            g.step();
            if (tilesInFlight(g) >= 10) burstFrame = f;
        }
    }
    ASSERT_GT(burstFrame, 0) << "no rival delivered two logs at once";

    // The same match again, with the clock wound down to run out a moment after the burst.
    GameOnAssets g(GameSetup{.level = kLevel, .seed = 1, .prefs = {}, .overrides = {}});
    g.startMatch();
    int flying = 0;
    for (int f = 0; f < 80 * 60 && !g.manager().stopped(); ++f) {
        if (f == burstFrame) g.manager().setRemainingTime(8 / 60.0f);
        g.step();
        flying = tilesInFlight(g);
    }
    ASSERT_TRUE(g.manager().stopped());
    EXPECT_LT(g.manager().remainingTime(), 0) << "the clock did not end it";
    ASSERT_GT(flying, 0) << "no log was in the air when the match ended";

    g.seconds(2);  // every flight has landed
    const auto& board = g.manager().scoreBoard;
    for (size_t row = 0; row < g.manager()._allcharcter.size(); ++row) {
        hewn::Movementparent* m = g.movementOf(row);
        ASSERT_TRUE(m && m->_newhouse) << "row " << row;
        SCOPED_TRACE(m->gameObject().name());
        const auto points =
            board.count(static_cast<int32_t>(row)) ? board.at(static_cast<int32_t>(row)) : 0;
        EXPECT_EQ(GameOnAssets::revealed(*m->_newhouse), points);
    }
    // And the board the end was decided on is the board that stays.
    for (const auto& [row, points] : g.manager().endRanking()) EXPECT_EQ(board.at(row), points);
}

}  // namespace
