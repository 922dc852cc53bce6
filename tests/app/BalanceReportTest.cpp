// The balance report's arithmetic on small traces: a match's margin, length, first point,
// rival stall and knock-downs, then a level's rates and medians.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balance/BalanceReport.h"

namespace {

using namespace hewn::app::balance;

// A match that starts at 2 s and ends at 62 s: the player scores first at 10 s; rival R1 stands
// with 1 log from 12 s to 40 s (28 s without progress); R3 carries nothing all match but keeps
// walking, 6 m every 10 s; R4 stands cutting blocks off its tree, one every 10 s; one knock-down.
const char* const kTrace =
    R"({"t":0.1,"ev":"match","state":"startup"}
{"t":2,"ev":"match","state":"running"}
{"t":3,"ev":"rival","name":"R1","logs":0,"pos":[1,0,1]}
{"t":3,"ev":"rival","name":"R2","logs":0,"pos":[4,0,4]}
{"t":3,"ev":"rival","name":"R3","logs":0,"pos":[0,0,0]}
{"t":3,"ev":"rival","name":"R4","logs":0,"cut":0,"pos":[9,0,9]}
{"t":10,"ev":"score","row":0,"points":25}
{"t":12,"ev":"rival","name":"R1","logs":1,"pos":[3,0,3]}
{"t":13,"ev":"rival","name":"R3","logs":0,"pos":[6,0,0]}
{"t":13,"ev":"rival","name":"R4","logs":0,"cut":1,"pos":[9,0,9]}
{"t":20,"ev":"rival","name":"R2","logs":2,"pos":[4,0,4]}
{"t":23,"ev":"rival","name":"R3","logs":0,"pos":[6,0,6]}
{"t":23,"ev":"rival","name":"R4","logs":0,"cut":2,"pos":[9,0,9]}
{"t":30,"ev":"knock","who":"R2"}
{"t":30,"ev":"rival","name":"R1","logs":1,"pos":[3.2,0,3]}
{"t":33,"ev":"rival","name":"R3","logs":0,"pos":[0,0,6]}
{"t":33,"ev":"rival","name":"R4","logs":0,"cut":3,"pos":[9,0,9]}
{"t":35,"ev":"rival","name":"R2","logs":0,"pos":[4,0,4]}
{"t":40,"ev":"rival","name":"R1","logs":0,"pos":[3.2,0,3]}
{"t":43,"ev":"rival","name":"R3","logs":0,"pos":[0,0,0]}
{"t":43,"ev":"rival","name":"R4","logs":0,"cut":4,"pos":[9,0,9]}
{"t":53,"ev":"rival","name":"R3","logs":0,"pos":[6,0,0]}
{"t":53,"ev":"rival","name":"R4","logs":0,"cut":5,"pos":[9,0,9]}
{"t":62,"ev":"match","state":"ended","result":"win","reason":"house","board":[{"row":0,"points":300},{"row":2,"points":180},{"row":1,"points":120}]}
{"t":63,"ev":"knock","who":"R1"}
)";

TEST(BalanceReport, OneMatchFromItsTrace) {
    std::string error;
    MatchResult m = readMatch(kTrace, 3, 7, error);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(m.finished);
    EXPECT_TRUE(m.won);
    EXPECT_TRUE(m.byHouse);
    EXPECT_EQ(m.margin, 120);
    EXPECT_DOUBLE_EQ(m.length, 60);
    EXPECT_DOUBLE_EQ(m.firstPoint, 8);
    // R1 from 12 s to 40 s, the start tap at 2 s: shuffling 0.2 m is not moving on. R3 walking
    // all match, or R4 cutting, is no stall.
    EXPECT_DOUBLE_EQ(m.longestRivalStall, 28);
    EXPECT_EQ(m.knockDowns, 1) << "a knock after the end counts for nothing";
}

TEST(BalanceReport, UnreadableOrUnfinishedTracesSayWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "the match never started"},
        {R"({"t":2,"ev":"match","state":"running"})", "the match never ended"},
        {"{\"t\":2,\"ev\":\"match\",\"state\":\"running\"}\nnot json\n", "line 2 is not JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        readMatch(c.text, 1, 1, error);
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(BalanceReport, ALevelsRatesAndMediansSkipUnfinishedMatches) {
    auto match = [](bool won, int margin, double length, double first, double stall, int coins) {
        MatchResult m;
        m.finished = true;
        m.won = won;
        m.margin = margin;
        m.length = length;
        m.firstPoint = first;
        m.longestRivalStall = stall;
        m.coins = coins;
        m.knockDowns = 1;
        return m;
    };
    std::vector<MatchResult> ms = {match(true, 100, 60, 5, 3, 0),
                                   match(false, -40, 90, -1, 7.5, 50), match(true, 20, 80, 9, 2, 0),
                                   match(true, 60, 70, 7, 1, 0), MatchResult{}};
    LevelFigures f = summarise(4, ms);
    EXPECT_EQ(f.matches, 4);
    EXPECT_EQ(f.wins, 3);
    EXPECT_DOUBLE_EQ(f.winRate, 0.75);
    EXPECT_DOUBLE_EQ(f.medianMargin, 40);     // -40, 20, 60, 100
    EXPECT_DOUBLE_EQ(f.medianLength, 75);     // 60, 70, 80, 90
    EXPECT_DOUBLE_EQ(f.medianFirstPoint, 7);  // the match without a point is left out
    EXPECT_DOUBLE_EQ(f.longestRivalStall, 7.5);
    EXPECT_DOUBLE_EQ(f.knockDownsPerMatch, 1);
    EXPECT_DOUBLE_EQ(f.medianCoins, 0);
    EXPECT_NEAR(f.winLow, 0.3006, 1e-3);  // the Wilson interval of 3 in 4
    EXPECT_NEAR(f.winHigh, 0.9544, 1e-3);
    const std::vector<ModelCurve> curves = {{"plain", {f}}};
    EXPECT_NE(toSvg(curves, 4).find("<polyline"), std::string::npos);
    EXPECT_NE(toJson(curves, 4, 100).find("\"winRate\": 0.75"), std::string::npos);
    EXPECT_NE(toMarkdown({f}).find("| 4 | 4 | 75 | 30-95 | 40 | 75.0 | 0 | 7.0 | 7.5 | 1.0 | 0 |"),
              std::string::npos)
        << toMarkdown({f});
}

// A loss pays its coins and a win moves on a level: with level 1 won every time and level 2
// lost every time for 30 coins, a 100-coin card takes 1 win and 4 losses.
TEST(BalanceReport, MatchesUntilTheFirstCardFollowAWalkThroughTheLevels) {
    std::map<int, std::vector<MatchResult>> byLevel;
    MatchResult win, loss;
    win.won = true;
    loss.coins = 30;
    byLevel[1] = {win, win};
    byLevel[2] = {loss, loss};
    EXPECT_DOUBLE_EQ(matchesToFirstCard(byLevel, 100, 2), 5);
    EXPECT_DOUBLE_EQ(matchesToFirstCard(byLevel, 100, 2, 4), -1);  // not within 4 matches
    byLevel.erase(1);
    EXPECT_DOUBLE_EQ(matchesToFirstCard(byLevel, 100, 2), -1);  // the walk starts at level 1
}

// A goal is missed only when the figures rule it out at 95 %. At 40 seeds: 33 wins of level 1
// pass for 90 %, 32 do not; the last level's 5 and 24 wins pass, 4 and 26 do not; a rise from 20
// to 32 wins passes, to 34 does not; the first-time player's level 1 passes 75 % at 25 wins, not
// at 24; the bot has no goals. At 4 seeds only a plainly broken curve fails.
TEST(BalanceReport, AGoalIsMissedOnlyWhenTheFiguresRuleItOut) {
    auto curve = [](const char* model, int matches, std::vector<int> wins) {
        ModelCurve c{model, {}};
        for (size_t i = 0; i < wins.size(); ++i) {
            LevelFigures f;
            f.level = static_cast<int>(i) + 1;
            f.matches = matches;
            f.wins = wins[i];
            f.winRate = static_cast<double>(wins[i]) / matches;
            c.levels.push_back(f);
        }
        return c;
    };
    struct Case {
        const char* model;
        int matches;
        std::vector<int> wins;
        const char* missed;  // "" when the goals hold
    };
    const Case cases[] = {
        {"plain", 40, {39, 33, 27, 22, 14}, ""},
        {"plain", 40, {33, 30, 20, 19, 19}, ""},
        {"plain",
         40,
         {32, 30, 20, 19, 19},
         "plain won level 1 in 32 of 40 matches (80 %), under 90 %"},
        {"plain", 40, {39, 30, 20, 15, 5}, ""},
        {"plain",
         40,
         {39, 30, 20, 15, 4},
         "plain won the last level, 5, in 4 of 40 matches (10 %), outside 25-45 %"},
        {"plain", 40, {39, 30, 24, 24, 24}, ""},
        {"plain",
         40,
         {39, 30, 24, 24, 26},
         "plain won the last level, 5, in 26 of 40 matches (65 %), outside 25-45 %"},
        {"plain", 40, {39, 30, 20, 32, 16}, ""},
        {"plain",
         40,
         {39, 30, 20, 34, 16},
         "plain won level 3 50 % of the time and level 4 85 %: a rise of more than 10 points"},
        {"first-time", 40, {25, 0, 0, 0, 40}, ""},
        {"first-time",
         40,
         {24, 40, 40, 40, 40},
         "first-time won level 1 in 24 of 40 matches (60 %), under 75 %"},
        {"bot", 40, {0, 40, 0, 40, 40}, ""},
        // Four seeds, as CI plays: ups and downs of a match or two pass.
        {"plain", 4, {3, 4, 2, 3, 1}, ""},
        {"plain", 4, {4, 1, 4, 2, 1}, ""},
        {"plain", 4, {2, 4, 2, 3, 1}, "plain won level 1 in 2 of 4 matches (50 %), under 90 %"},
        {"plain",
         4,
         {4, 0, 4, 2, 1},
         "plain won level 2 0 % of the time and level 3 100 %: a rise of more than 10 points"},
        {"plain",
         4,
         {4, 4, 3, 3, 4},
         "plain won the last level, 5, in 4 of 4 matches (100 %), outside 25-45 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkGoals(curve(c.model, c.matches, c.wins), 5), c.missed)
            << c.model << " " << c.matches;
    // A run that does not reach the game's last level has no last level to hold to a range.
    EXPECT_EQ(checkGoals(curve("plain", 40, {39, 30, 24, 24, 26}), 12), "");
}

}  // namespace
