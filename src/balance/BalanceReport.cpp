// The balance report's arithmetic, table, JSON and chart.
#include "balance/BalanceReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // traces are JSON lines
#include <optional>
#include <sstream>

namespace hewn::app::balance {

using nlohmann::json;

// Turns match traces into balance figures and renders them. readMatch reduces one trace to a
// MatchResult, summarise folds a level's results into LevelFigures with the help of median and
// wilson, and matchesToFirstCard replays the single results as campaigns. The goal check and the
// renderers work only from these finished figures. readMatch leaves a result's coins at 0, so they
// have to be filled in before the results are summarised or replayed. No state is kept between
// calls.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the two middle values: {1, 3, 5, 9} gives (3 + 5) / 2 = 4, while {1,
    // 3, 9} gives 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

// Slower than this between two looks is standing still: a rival pinned against a wall jitters.
constexpr double kMovingSpeed = 0.5;  // metres per second

// Per rival: when it last made progress, that is changed its stack (taking logs, delivering them,
// dropping them when knocked down), cut a block off its tree, or moved on.
struct RivalClock {
    // Times are seconds since the match started, so 0 makes a rival that never gets going stall
    // from the first second.
    double lastProgress = 0;
    double lastSeen = 0;
    // No real stack is -1, so the first look at a rival counts as progress. A cut of -1 means the
    // count is not known yet.
    int logs = -1;
    int cut = -1;
    std::optional<std::array<double, 3>> pos;
    // Covers closed stretches only; the one still running is added by the next call of progressed.
    double longest = 0;
    // Compares this look with the last one and then stores it, so looks must come in time order.
    void seen(double t, int value, int blocksCut, std::optional<std::array<double, 3>> at) {
        bool moved = false;
        // Two looks at the same time would need a distance of 0 and so pass even for a rival
        // standing still, hence the strict comparison.
        if (at && pos && t > lastSeen) {
            // Only the ground plane counts: a change in height alone is not moving.
            const double dx = (*at)[0] - (*pos)[0], dz = (*at)[2] - (*pos)[2];
            // The distance needed grows with the gap between looks. A step of 0.3 by 0.4 is 0.5 m:
            // enough after 1 s, too little after 2 s, where 1 m is needed.
            moved = std::sqrt(dx * dx + dz * dz) >= kMovingSpeed * (t - lastSeen);
        }
        const bool cutting = cut >= 0 && blocksCut > cut;
        // A stack that shrinks is progress as much as one that grows, but the cut count has to
        // rise, and from a known value.
        if (value != logs || cutting || moved) progressed(t);
        logs = value;
        cut = blocksCut;
        if (at) pos = at;
        lastSeen = t;
    }
    // Closes the stretch since the last progress and opens a new one: progress at 3 s and next at
    // 10 s records 7 s.
    void progressed(double t) {
        longest = std::max(longest, t - lastProgress);
        lastProgress = t;
    }
};

// A missing or malformed position gives nullopt, not an error: the look then still counts for the
// stack and the cut blocks.
std::optional<std::array<double, 3>> position(const json& e) {
    const json* p = e.contains("pos") ? &e["pos"] : nullptr;
    if (!p || !p->is_array() || p->size() != 3) return std::nullopt;
    for (const json& v : *p)
        if (!v.is_number()) return std::nullopt;
    return std::array<double, 3>{(*p)[0].get<double>(), (*p)[1].get<double>(),
                                 (*p)[2].get<double>()};
}

}  // namespace

// Goes through the trace once, line by line. On failure it sets error and returns what it has so
// far, which can already be marked finished if the bad line follows the end; on success error is
// left as it was. Callers therefore have to look at error and not only at the result.
MatchResult readMatch(const std::string& text, int level, int seed, std::string& error) {
    MatchResult r;
    r.level = level;
    r.seed = seed;
    // A match may start at time 0, so "not seen yet" has to be negative.
    double start = -1, end = -1;
    std::map<std::string, RivalClock> rivals;  // by object name: carried logs
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        // With exceptions off, a syntax error comes back as a discarded value and can be reported
        // with its line number.
        json e = json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) {
            error = "line " + std::to_string(lineNo) + " is not JSON";
            return r;
        }
        const std::string ev = e.value("ev", "");
        const double t = e.value("t", 0.0);
        if (ev == "match") {
            const std::string state = e.value("state", "");
            // Only the first "running" starts the clock; a later one must not shift the times
            // already measured from it.
            if (state == "running" && start < 0) start = t;
            if (state != "ended") continue;
            end = t;
            r.finished = true;
            r.won = e.value("result", "") == "win";
            r.byHouse = e.value("reason", "") == "house";
            // The best rival starts at 0, so the margin is the player's own points when the board
            // has no rival. A player on 12 against rivals on 9 and 15 gets 12 - 15 = -3.
            int player = 0, best = 0;
            for (const json& row : e.value("board", json::array())) {
                const int points = row.value("points", 0);
                // Row 0 is the player. An entry without a row number falls to -1 and counts as a
                // rival.
                if (row.value("row", -1) == 0)
                    player = points;
                else
                    best = std::max(best, points);
            }
            // Scores, rivals and knocks count only between the start and the end, so what is
            // logged before or after cannot change the figures.
            r.margin = player - best;
        } else if (start >= 0 && end < 0) {
            if (ev == "score") {
                const int row = e.value("row", -1), points = e.value("points", 0);
                // Later scores leave the first time alone, and a score event with 0 points is not
                // a first point.
                if (row == 0 && points > 0 && r.firstPoint < 0) r.firstPoint = t - start;
            } else if (ev == "rival") {
                // Clocks run on match time, the same scale as the length that closes them below. A
                // missing cut count is passed as -1, which RivalClock takes as unknown.
                rivals[e.value("name", "")].seen(t - start, e.value("logs", 0), e.value("cut", -1),
                                                 position(e));
            } else if (ev == "knock") {
                ++r.knockDowns;
            }
        }
    }
    // A trace with an end but no start is reported as never started, since no time in it can be
    // measured.
    if (!r.finished || start < 0) {
        error = start < 0 ? "the match never started" : "the match never ended";
        return r;
    }
    r.length = end - start;
    // A rival that last made progress at 100 s of a 130 s match has a stretch of 30 s still open,
    // which would otherwise be lost. Rivals without any event have no clock and add nothing.
    for (auto& [name, clock] : rivals) {
        clock.progressed(r.length);  // close the last stretch at the end
        r.longestRivalStall = std::max(r.longestRivalStall, clock.longest);
    }
    return r;
}

// Unfinished matches are skipped everywhere, so f.matches can be smaller than the number passed
// in, and every rate divides by the finished ones only.
LevelFigures summarise(int level, const std::vector<MatchResult>& matches) {
    LevelFigures f;
    f.level = level;
    std::vector<double> margins, lengths, firsts, coins;
    int knocks = 0;
    for (const MatchResult& m : matches) {
        if (!m.finished) continue;
        ++f.matches;
        f.wins += m.won ? 1 : 0;
        f.endedByHouse += m.byHouse ? 1 : 0;
        margins.push_back(m.margin);
        lengths.push_back(m.length);
        // Matches without a point stay out of the median, which thus speaks only for those where
        // the player scored.
        if (m.firstPoint >= 0) firsts.push_back(m.firstPoint);
        coins.push_back(m.coins);
        knocks += m.knockDowns;
        f.longestRivalStall = std::max(f.longestRivalStall, m.longestRivalStall);
    }
    // Avoids dividing by zero. The figures keep their defaults, so the interval reads 0 to 0 here,
    // not the 0 to 1 that wilson gives for no matches.
    if (f.matches == 0) return f;
    f.winRate = static_cast<double>(f.wins) / f.matches;
    wilson(f.wins, f.matches, f.winLow, f.winHigh);
    // The mean shows what the median hides: payouts of 0, 0, 0 and 40 have a median of 0 but a
    // mean of 10.
    double coinSum = 0;
    for (double c : coins) coinSum += c;
    f.meanCoins = coinSum / f.matches;
    f.medianMargin = median(margins);
    f.medianLength = median(lengths);
    // median gives 0 for an empty list, which would read as a point scored right at the start.
    f.medianFirstPoint = firsts.empty() ? -1 : median(firsts);
    f.knockDownsPerMatch = static_cast<double>(knocks) / f.matches;
    f.medianCoins = median(coins);
    return f;
}

// With no matches the interval is the whole range 0 to 1, so that checkGoals cannot rule anything
// out from it.
void wilson(int wins, int n, double& low, double& high) {
    low = 0;
    high = 1;
    if (n <= 0) return;
    const double z = 1.959964, p = static_cast<double>(wins) / n, z2 = z * z / n;
    // The centre is pulled from p towards one half, the more so the fewer the matches. For 9 wins
    // in 10, p is 0.9, the centre about 0.789 and the half width about 0.193, giving 0.596 to
    // 0.982.
    const double centre = (p + z2 / 2) / (1 + z2);
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n)) / (1 + z2);
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

double matchesToFirstCard(const std::map<int, std::vector<MatchResult>>& byLevel, int price,
                          int campaigns, int cap) {
    // The map is sorted, so its first key is the lowest level played, and a campaign can only
    // begin at level 1.
    if (byLevel.empty() || byLevel.begin()->first != 1 || campaigns < 1) return -1;
    const int last = byLevel.rbegin()->first;
    std::vector<double> counts;
    for (int c = 0; c < campaigns; ++c) {
        std::map<int, size_t> tried;
        int level = 1, coins = 0, played = 0;
        // Losses alone bring coins: at 30 coins a loss, a price of 100 takes four losses, plus
        // however many wins come between them.
        while (coins < price && played < cap) {
            auto it = byLevel.find(level);
            if (it == byLevel.end() || it->second.empty()) return -1;
            const auto& ms = it->second;
            // Each walk counts its visits per level, so a retry gets the next recorded match,
            // wrapping at the end. With 5 matches, walk 2 meets numbers 2, 3, 4, 0 and so on.
            const MatchResult& m = ms[(static_cast<size_t>(c) + tried[level]++) % ms.size()];
            ++played;
            if (m.won)
                level = std::min(level + 1, last);
            else
                coins += m.coins;
        }
        // One walk that hits the cap makes the whole answer -1, as a median of only the successful
        // walks would look too good.
        if (coins < price) return -1;
        counts.push_back(played);
    }
    return median(counts);
}

// Goes through the levels in order and returns the first miss, so later ones stay unmentioned.
std::string checkGoals(const ModelCurve& c, int lastLevel) {
    const bool plain = c.model == "plain";
    if (!plain && c.model != "first-time") return "";
    char buf[200];
    const auto pct = [](double rate) { return rate * 100; };
    for (size_t i = 0; i < c.levels.size(); ++i) {
        const LevelFigures& f = c.levels[i];
        double low = 0, high = 1;
        // Computed afresh and not taken from winLow and winHigh: those are 0 to 0 for a level
        // without finished matches, which would count as a miss.
        wilson(f.wins, f.matches, low, high);
        // For the plain player 30 wins in 40 reach up to about 0.86 and miss the 0.9, while 8 in
        // 10 reach about 0.94 and pass.
        if (f.level == 1 && high < (plain ? 0.9 : 0.75)) {
            std::snprintf(buf, sizeof buf,
                          "%s won level 1 in %d of %d matches (%.0f %%), under %d %%",
                          c.model.c_str(), f.wins, f.matches, pct(f.winRate), plain ? 90 : 75);
            return buf;
        }
        if (!plain) continue;
        if (f.level == lastLevel && (high < 0.25 || low > 0.45)) {
            std::snprintf(
                buf, sizeof buf,
                "plain won the last level, %d, in %d of %d matches (%.0f %%), outside 25-45 "
                "%%",
                f.level, f.wins, f.matches, pct(f.winRate));
            return buf;
        }
        // A rise is judged only between neighbouring level numbers; across a gap it would cover
        // several steps.
        if (i == 0 || c.levels[i - 1].level != f.level - 1) continue;
        const LevelFigures& before = c.levels[i - 1];
        double beforeLow = 0, beforeHigh = 1;
        wilson(before.wins, before.matches, beforeLow, beforeHigh);
        // The rise's own lower bound from the two levels' intervals (Newcombe's hybrid score).
        const double rise = f.winRate - before.winRate;
        // From 10 in 40 to 30 in 40 the rise is 0.5. Both distances are about 0.152, together
        // about 0.215, so the lower bound is about 0.285 and the goal is missed.
        const double riseLow = rise - std::hypot(f.winRate - low, beforeHigh - before.winRate);
        if (riseLow > 0.1) {
            std::snprintf(buf, sizeof buf,
                          "plain won level %d %.0f %% of the time and level %d %.0f %%: a rise of "
                          "more than 10 points",
                          before.level, pct(before.winRate), f.level, pct(f.winRate));
            return buf;
        }
    }
    return "";
}

namespace {
// "-" when the player never scored.
std::string firstPoint(const LevelFigures& f) {
    if (f.medianFirstPoint < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", f.medianFirstPoint);
    return buf;
}
}  // namespace

// The widths in the format below match the header's columns, so a change to one needs the other.
std::string toTable(const std::vector<LevelFigures>& levels) {
    std::string out =
        "level  matches  win %  95 % interval  margin  length s  by house  first point s  rival "
        "stall s  knocks  "
        "coins\n";
    char buf[200];
    for (const LevelFigures& f : levels) {
        std::snprintf(
            buf, sizeof buf,
            "%5d  %7d  %5.0f  %6.0f-%-6.0f  %6.0f  %8.1f  %8d  %13s  %13.1f  %6.1f  %5.0f\n",
            f.level, f.matches, f.winRate * 100, f.winLow * 100, f.winHigh * 100, f.medianMargin,
            f.medianLength, f.endedByHouse, firstPoint(f).c_str(), f.longestRivalStall,
            f.knockDownsPerMatch, f.medianCoins);
        out += buf;
    }
    return out;
}

// Same columns in the same order as toTable, and a new one also needs its own mark in the
// alignment row.
std::string toMarkdown(const std::vector<LevelFigures>& levels) {
    std::string out =
        "| level | matches | win % | 95 % interval | margin | length s | by house | first point s "
        "| rival stall s "
        "| knocks | "
        "coins |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    char buf[200];
    for (const LevelFigures& f : levels) {
        std::snprintf(
            buf, sizeof buf,
            "| %d | %d | %.0f | %.0f-%.0f | %.0f | %.1f | %d | %s | %.1f | %.1f | %.0f |\n",
            f.level, f.matches, f.winRate * 100, f.winLow * 100, f.winHigh * 100, f.medianMargin,
            f.medianLength, f.endedByHouse, firstPoint(f).c_str(), f.longestRivalStall,
            f.knockDownsPerMatch, f.medianCoins);
        out += buf;
    }
    return out;
}

std::string modelsMarkdown(const std::vector<ModelCurve>& curves, int price) {
    std::string out = "| model | coins a match | matches until a $" + std::to_string(price) +
                      " card can be bought |\n|---|---:|---:|\n";
    char buf[200];
    for (const ModelCurve& c : curves) {
        // Set anew for each model, so a model without a first card never shows the previous one's
        // number.
        char first[32] = "-";
        if (c.matchesToFirstCard >= 0)
            std::snprintf(first, sizeof first, "%.0f", c.matchesToFirstCard);
        std::snprintf(buf, sizeof buf, "| %s | %.1f | %s |\n", c.model.c_str(), c.coinsPerMatch,
                      first);
        out += buf;
    }
    return out;
}

// Rates stay between 0 and 1 here, and a missing first point or first card stays -1, where the
// tables print percentages and "-".
std::string toJson(const std::vector<ModelCurve>& curves, int seeds, int price) {
    nlohmann::json doc = {{"seeds", seeds}, {"cardPrice", price}, {"models", json::array()}};
    for (const ModelCurve& c : curves) {
        json levels = json::array();
        for (const LevelFigures& f : c.levels)
            levels.push_back({{"level", f.level},
                              {"matches", f.matches},
                              {"wins", f.wins},
                              {"winRate", f.winRate},
                              {"winLow", f.winLow},
                              {"winHigh", f.winHigh},
                              {"medianMargin", f.medianMargin},
                              {"medianLength", f.medianLength},
                              {"endedByHouse", f.endedByHouse},
                              {"medianFirstPoint", f.medianFirstPoint},
                              {"longestRivalStall", f.longestRivalStall},
                              {"knockDownsPerMatch", f.knockDownsPerMatch},
                              {"medianCoins", f.medianCoins},
                              {"meanCoins", f.meanCoins}});
        doc["models"].push_back({{"model", c.model},
                                 {"coinsPerMatch", c.coinsPerMatch},
                                 {"matchesToFirstCard", c.matchesToFirstCard},
                                 {"levels", levels}});
    }
    return doc.dump(2) + "\n";
}

std::string toSvg(const std::vector<ModelCurve>& curves, int seeds) {
    static const char* colours[] = {"#1f5fa8", "#b3541e", "#2e8b57", "#7b3fa0"};
    const double w = 760, h = 380, left = 60, right = 150, top = 40, bottom = 50;
    const double plotW = w - left - right, plotH = h - top - bottom;
    // Starting at 1 keeps the slot width finite when there are no curves or levels.
    size_t n = 1;
    for (const ModelCurve& c : curves) n = std::max(n, c.levels.size());
    const double slot = plotW / static_cast<double>(n);
    // SVG counts y downwards, so a higher rate gets a smaller y: with a plot height of 290, rate 0
    // is at 330, 0.5 at 185 and 1 at 40.
    auto y = [&](double rate) { return top + plotH - rate * plotH; };
    std::ostringstream s;
    char buf[320];
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%g\" y=\"22\" font-size=\"15\" fill=\"#222\">Win rate per level and "
                  "model (band: 95 %% interval), %d seeds each</text>\n",
                  left, seeds);
    s << buf;
    for (int pct = 0; pct <= 100; pct += 25) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%g\" y1=\"%.1f\" x2=\"%g\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                      "<text x=\"%g\" y=\"%.1f\" text-anchor=\"end\" fill=\"#222\">%d %%</text>\n",
                      left, y(pct / 100.0), left + plotW, y(pct / 100.0), left - 6,
                      y(pct / 100.0) + 4, pct);
        s << buf;
    }
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%.1f\" y=\"%g\" text-anchor=\"middle\" fill=\"#222\">%zu</text>\n",
                      left + slot * (static_cast<double>(i) + 0.5), top + plotH + 18, i + 1);
        s << buf;
    }
    for (size_t k = 0; k < curves.size(); ++k) {
        const ModelCurve& c = curves[k];
        const char* colour = colours[k % 4];
        std::string line, upper, lower;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            const LevelFigures& f = c.levels[i];
            // Placed by level number, not by index, so a curve that skips a level still lines up
            // with the axis labels. With five slots of 110, level 3 sits at 60 + 110 * 2.5 = 335.
            const double x = left + slot * (static_cast<double>(f.level - 1) + 0.5);
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", x, y(f.winRate));
            line += buf;
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", x, y(f.winHigh));
            upper += buf;
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", x, y(f.winLow));
            // Put in front, so the lower edge runs right to left. The polygon then goes out along
            // the top and back along the bottom without crossing itself.
            lower = buf + lower;
        }
        // The band is drawn before its line, since later SVG elements cover earlier ones.
        s << "<polygon fill=\"" << colour << "\" fill-opacity=\"0.12\" stroke=\"none\" points=\""
          << upper << lower << "\"/>\n";
        s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2.5\" points=\""
          << line << "\"/>\n";
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%g\" y=\"%g\" width=\"14\" height=\"4\" fill=\"%s\"/>"
                      "<text x=\"%g\" y=\"%g\" fill=\"#222\">%s</text>\n",
                      left + plotW + 16, top + 10 + 20.0 * static_cast<double>(k), colour,
                      left + plotW + 36, top + 15 + 20.0 * static_cast<double>(k), c.model.c_str());
        s << buf;
    }
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\" fill=\"#222\">level</text>\n",
                  left + plotW / 2, h - 12);
    s << buf << "</svg>\n";
    return s.str();
}

}  // namespace hewn::app::balance
