// The balance report's arithmetic: one seeded match read from its trace, and the figures of a
// level over its matches. Kept apart from running matches so that tests can feed it traces.
#pragma once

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
    double winRate = 0;       // 0..1
    double medianMargin = 0;  // points
    double medianLength = 0;  // seconds
    int endedByHouse = 0;
    double medianFirstPoint = -1;  // seconds; -1 when the player never scored
    double longestRivalStall = 0;  // seconds, over every match
    double knockDownsPerMatch = 0;
    double medianCoins = 0;
};

LevelFigures summarise(int level, const std::vector<MatchResult>& matches);
double median(std::vector<double> values);

// The table (plain and Markdown), the JSON and the chart (SVG) of a report.
std::string toTable(const std::vector<LevelFigures>& levels);
std::string toMarkdown(const std::vector<LevelFigures>& levels);
std::string toJson(const std::vector<LevelFigures>& levels, int seeds);
std::string toSvg(const std::vector<LevelFigures>& levels, int seeds);

}  // namespace hewn::app::balance
