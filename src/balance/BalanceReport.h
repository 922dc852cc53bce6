// The balance report's arithmetic: one seeded match read from its trace, and the figures of a
// level over its matches. Kept apart from running matches so that tests can feed it traces.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hewn::app::balance {

// What one match's trace says.
struct MatchResult {
    int level = 0;  // 1-based
    int seed = 0;
    bool finished = false;  // the trace has the match's end
    bool won = false;
    bool byHouse = false;    // a finished house ended it, not the clock
    int margin = 0;          // the player's points minus the best rival's
    double length = 0;       // seconds from the start tap to the end
    double firstPoint = -1;  // seconds from the start tap to the player's first point
    double longestRivalStall =
        0;  // the longest any rival went neither changing its stack nor moving
    int knockDowns = 0;
    int coins = 0;
};

// Reads a match from its JSON-lines trace; `error` says what is missing when it is unreadable.
MatchResult readMatch(const std::string& traceText, int level, int seed, std::string& error);

// A level over its seeds.
struct LevelFigures {
    int level = 0;
    int matches = 0;
    int wins = 0;
    double winRate = 0;              // 0..1
    double winLow = 0, winHigh = 0;  // its 95 % (Wilson) interval
    double medianMargin = 0;         // points
    double medianLength = 0;         // seconds
    int endedByHouse = 0;
    double medianFirstPoint = -1;  // seconds; -1 when the player never scored
    double longestRivalStall = 0;  // seconds, over every match
    double knockDownsPerMatch = 0;
    double medianCoins = 0;
    double meanCoins = 0;
};

// One player model's curve: its levels, and what the coins of its losses buy it.
struct ModelCurve {
    std::string model;
    std::vector<LevelFigures> levels;
    double coinsPerMatch = 0;        // over every match of every level
    double matchesToFirstCard = -1;  // median over campaigns; -1 when not played from level 1
                                     // or never reached
};

LevelFigures summarise(int level, const std::vector<MatchResult>& matches);
// The 95 % Wilson score interval of `wins` in `n`.
void wilson(int wins, int n, double& low, double& high);
// Matches a player starting at level 1 with no coins plays until its coins cover `price`: wins
// move it on a level (past the last it stays there), losses pay their coins. Each of
// `campaigns` walks replays the recorded matches of a level in turn, from a different one.
// The median over the walks, or -1 when a walk cannot start at level 1 or never gets there
// within `cap` matches.
double matchesToFirstCard(const std::map<int, std::vector<MatchResult>>& byLevel, int price,
                          int campaigns, int cap = 200);
double median(std::vector<double> values);

// The goals a player model's curve is tuned to: the plain player wins the first level at least
// 90 % of the time, the game's last level 25 to 45 %, and no level more than 10 points more often
// than the one before; the first-time player wins the first level at least 75 %. A goal counts as
// missed only when the figures rule it out at 95 %: a level's Wilson interval lies wholly outside
// its range, or a rise's lower bound (from the two levels' intervals) is over 10 points. So a
// few seeds are a tripwire for a plainly broken curve and 40 seeds a finer one, and neither
// fails on the luck of the draw. `lastLevel` is the game's last level: its goal holds only when
// it was played. "" when the goals hold or the model has none, else what missed.
std::string checkGoals(const ModelCurve& curve, int lastLevel);

// The table (plain and Markdown), the JSON and the chart (SVG) of a report.
std::string toTable(const std::vector<LevelFigures>& levels);
std::string toMarkdown(const std::vector<LevelFigures>& levels);
// What a loss pays, per model: coins a match and matches until the first card.
std::string modelsMarkdown(const std::vector<ModelCurve>& curves, int price);
std::string toJson(const std::vector<ModelCurve>& curves, int seeds, int price);
// Every model's win rate per level as a line, its 95 % interval as a band, in one chart.
std::string toSvg(const std::vector<ModelCurve>& curves, int seeds);

}  // namespace hewn::app::balance
