// The match end: the winner rule, the win and lose routines, the reward label and Finishhouse.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchWorld.h"
#include "match/Gamemanager.h"
#include "platform/input/Haptics.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "presentation/CameraMovement.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::MatchOptions;
using hewn::test::MatchWorld;
using hewn::test::RivalProbe;

namespace {

// These tests end a match and check who won, what is shown and what is stored. Points are given
// through score(), then Gamestop ranks the competitors, traces an "ended" line and stops the
// rivals at once, while the panels, haptics and stored level follow after a delay. The tests
// therefore read the trace straight away but run the engine on before they look at panels. The win
// panel is due about one second after the end and the lose panel about half a second after it, so
// runs of 1.5 seconds cover both.
struct ResultCase {
    std::vector<int> points;  // player first
    bool win;
};

TEST(MatchEnd, WinnerRule) {
    const ResultCase cases[] = {
        {{5, 5}, true},                         // a tie for the lead goes to the player
        {{0, 0, 0}, false},                     // nobody scored
        {{5, 6}, false},    {{1, 0, 0}, true},  // the least that wins
        {{3, 5, 3}, false},
    };
    for (const auto& c : cases) {
        // The first entry belongs to the player, so {5, 6} makes a match with one rival and {0, 0,
        // 0} one with two.
        MatchWorld w(MatchOptions{.rivals = static_cast<int>(c.points.size()) - 1});
        w.start();
        w.startMatch();
        w.score("Player", c.points[0]);
        for (size_t i = 1; i < c.points.size(); ++i)
            w.score("Rival" + std::to_string(i), c.points[i]);
        w.gm().Gamestop();
        w.run(1.5);
        const std::string label = ::testing::PrintToString(c.points);
        EXPECT_TRUE(w.gm().stopped()) << label;
        EXPECT_EQ(w.active("winpanel"), c.win) << label;
        EXPECT_EQ(w.active("losepanel"), !c.win) << label;
        EXPECT_EQ(w.active("tut1"), !c.win) << label;
        auto ended = w.trace("match").back();
        EXPECT_EQ(ended["state"], "ended");
        EXPECT_EQ(ended["result"], c.win ? "win" : "lose") << label;
        for (size_t i = 1; i < c.points.size(); ++i)
            EXPECT_EQ(w.object("Rival" + std::to_string(i)).getComponent<RivalProbe>()->stops, 1);
    }
}

// Player and Rival2 tie on 3 points and keep their scoreboard order, so the rows come out as 1, 0,
// 2.
TEST(MatchEnd, FinalBoardIsTheStableRanking) {
    MatchWorld w;
    w.start();
    w.startMatch();
    w.score("Player", 3);
    w.score("Rival1", 5);
    w.score("Rival2", 3);
    w.gm().Gamestop();
    auto board = w.trace("match").back()["board"];
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0]["row"], 1);
    EXPECT_EQ(board[0]["points"], 5);
    EXPECT_EQ(board[1]["row"], 0);
    EXPECT_EQ(board[1]["name"], "You");
    EXPECT_EQ(board[2]["row"], 2);
    EXPECT_EQ(board[2]["points"], 3);
}

TEST(MatchEnd, WinCelebratesThenShowsThePanelAndStoresTheNextLevel) {
    // The level number comes from the scene and not from the store, so "level" reads 0 until the
    // win panel appears and then jumps to 2.
    MatchWorld w(MatchOptions{.levelno = 1});
    w.start();
    w.startMatch();
    w.score("Player", 2);
    w.gm().Gamestop();
    EXPECT_FALSE(w.active("confetti"));
    w.run(0.5);
    EXPECT_TRUE(w.active("confetti"));
    EXPECT_FALSE(w.active("winpanel"));
    EXPECT_EQ(w.prefs().getInt("level"), 0);
    // The checks close in on the one-second mark from both sides: 0.5 + 0.48 = 0.98 seconds is too
    // early, and 0.04 more reaches 1.02.
    w.run(0.48);
    EXPECT_FALSE(w.active("winpanel"));
    EXPECT_EQ(w.haptics().count(HapticKind::Success), 0);
    w.run(0.04);
    EXPECT_TRUE(w.active("winpanel"));
    EXPECT_EQ(w.haptics().count(HapticKind::Success), 1);
    EXPECT_EQ(w.prefs().getInt("level"), 2);
    EXPECT_EQ(w.gm().rewardCoins(), 0);  // a win pays no reward coins
}

TEST(MatchEnd, VictoryComesBeforeTheCharactersStop) {
    MatchWorld w;
    w.start();
    w.startMatch();
    w.score("Player", 1);
    // Dropping the earlier lines leaves the search below with what Gamestop itself logs.
    w.engine->log().clearHistory();
    w.gm().Gamestop();
    const auto& lines = w.engine->log().history();
    auto victory = std::find(lines.begin(), lines.end(), "victory");
    auto stopped = std::find(lines.begin(), lines.end(), "stopped Rival1");
    // Both lines must be found before their order is compared. A missing "stopped" line would give
    // the end iterator, and the comparison would then pass for no reason.
    ASSERT_NE(stopped, lines.end());
    ASSERT_NE(victory, lines.end()) << "the player's Win() was not called";
    EXPECT_LT(victory, stopped);
    EXPECT_TRUE(w.object("Camera").getComponent<CameraMovement>()->stop);
}

TEST(MatchEnd, LossAnnouncesTheRewardAndKeepsTheLevel) {
    std::vector<std::string> labels;
    for (int seed = 0; seed < 10; ++seed) {
        MatchWorld w(MatchOptions{.levelno = 1});
        w.start([&](Engine& e) {
            e.random().reseed(static_cast<uint64_t>(seed));
            e.prefs().setInt("pricelevel", 2);
            e.prefs().setInt("level", 1);
        });
        w.step();
        w.score("Rival2", 1);
        w.gm().Gamestop();
        w.run(0.48);
        EXPECT_FALSE(w.active("coinvalue"));
        EXPECT_EQ(w.haptics().count(HapticKind::Failure), 0);
        w.run(0.04);
        EXPECT_TRUE(w.active("coinvalue"));
        EXPECT_TRUE(w.active("losepanel"));
        EXPECT_EQ(w.haptics().count(HapticKind::Failure), 1);
        labels.push_back(w.text("reward"));
        // Dropping the plus sign turns "+50" into 50, which must equal 5 coins of ten each.
        EXPECT_EQ(w.gm().rewardCoins() * 10, std::stoi(labels.back().substr(1)));
        EXPECT_EQ(w.prefs().getInt("level"), 1);
    }
    // std::unique removes equal neighbours only, so the labels are sorted first. With "pricelevel"
    // 2 the ten seeds must show both possible rewards and no third.
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"+50", "+60"}));
}

TEST(MatchEnd, ALateSecondEndChangesNothing) {
    MatchWorld w;
    w.start();
    w.startMatch();
    w.score("Rival1", 1);
    w.gm().Gamestop();
    // A log still in flight lands and completes a house after the end.
    w.score("Player", 3);
    w.gm().Gamestop();
    // The player now leads 3 to 1 and a house is complete, so a second evaluation of either kind
    // would show the win panel.
    w.gm().Finishhouse();
    w.run(1.5);
    EXPECT_TRUE(w.active("losepanel"));
    EXPECT_FALSE(w.active("winpanel"));
    EXPECT_EQ(w.object("Rival1").getComponent<RivalProbe>()->stops, 1);
    auto states = w.matchStates();
    EXPECT_EQ(std::count(states.begin(), states.end(), "ended"), 1);
}

TEST(MatchEnd, FinishhouseWinsOnlyForAPlayerAlone) {
    for (int rivals : {0, 1}) {
        MatchWorld w(MatchOptions{.rivals = rivals});
        w.start();
        w.startMatch();
        w.gm().Finishhouse();  // no score test
        w.run(1.5);
        EXPECT_EQ(w.gm().stopped(), rivals == 0);
        EXPECT_EQ(w.active("winpanel"), rivals == 0);
        EXPECT_EQ(w.prefs().getInt("level"), rivals == 0 ? 1 : 0);
    }
}

// Each event becomes one string, such as "start Level_04", in the order recorded. It needs
// opt.analytics, because start() adds the recorder only then.
std::vector<std::string> progressions(MatchWorld& w) {
    std::vector<std::string> out;
    for (const auto& e : w.engine->system<AnalyticsRecorder>()->events())
        out.push_back(std::string(progressionStatusName(e.status)) + " " + e.progression01);
    return out;
}

TEST(MatchEnd, ReportsStartAtTheFirstMoveAndTheResultAtTheEnd) {
    for (bool win : {true, false}) {
        // Level 4 lies past the three templates, so the reported name must come from the level
        // number itself and not from the template drawn for it.
        MatchWorld w(MatchOptions{.levelno = 4, .analytics = true});
        w.start();
        w.startMatch();
        EXPECT_TRUE(w.active("tut"));
        EXPECT_TRUE(progressions(w).empty());  // the tap reports nothing
        // Hiding the tutorial stands for the first move, and this call is what sends the start
        // event.
        w.gm().hidetut();
        EXPECT_FALSE(w.active("tut"));
        w.score(win ? "Player" : "Rival1", 1);
        w.gm().Gamestop();
        w.run(1.5);
        const std::string end = win ? "complete Level_04" : "fail Level_04";
        EXPECT_EQ(progressions(w), (std::vector<std::string>{"start Level_04", end}));
    }
}

TEST(MatchEnd, EmptyScoreboardNeverEnds) {
    MatchWorld w(MatchOptions{.rivals = 0});
    w.start();
    w.step();
    w.gm()._allcharcter.clear();
    // With no scores there is nobody to rank, so Gamestop has to return without marking the match
    // as stopped.
    w.gm().scoreBoard.clear();
    w.gm().Gamestop();
    EXPECT_FALSE(w.gm().stopped());
}

}  // namespace
