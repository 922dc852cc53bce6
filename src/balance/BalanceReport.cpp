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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

// Slower than this between two looks is standing still: a rival pinned against a wall jitters.
constexpr double kMovingSpeed = 0.5;  // metres per second

// Per rival: when it last made progress, that is changed its stack (taking logs, delivering them,
// dropping them when knocked down), cut a block off its tree, or moved on.
struct RivalClock {
    double lastProgress = 0;
    double lastSeen = 0;
    int logs = -1;
    int cut = -1;
    std::optional<std::array<double, 3>> pos;
    double longest = 0;
    void seen(double t, int value, int blocksCut, std::optional<std::array<double, 3>> at) {
        bool moved = false;
        if (at && pos && t > lastSeen) {
            const double dx = (*at)[0] - (*pos)[0], dz = (*at)[2] - (*pos)[2];
            moved = std::sqrt(dx * dx + dz * dz) >= kMovingSpeed * (t - lastSeen);
        }
        const bool cutting = cut >= 0 && blocksCut > cut;
        if (value != logs || cutting || moved) progressed(t);
        logs = value;
        cut = blocksCut;
        if (at) pos = at;
        lastSeen = t;
    }
    void progressed(double t) {
        longest = std::max(longest, t - lastProgress);
        lastProgress = t;
    }
};

std::optional<std::array<double, 3>> position(const json& e) {
    const json* p = e.contains("pos") ? &e["pos"] : nullptr;
    if (!p || !p->is_array() || p->size() != 3) return std::nullopt;
    for (const json& v : *p)
        if (!v.is_number()) return std::nullopt;
    return std::array<double, 3>{(*p)[0].get<double>(), (*p)[1].get<double>(),
                                 (*p)[2].get<double>()};
}

}  // namespace

MatchResult readMatch(const std::string& text, int level, int seed, std::string& error) {
    MatchResult r;
    r.level = level;
    r.seed = seed;
    double start = -1, end = -1;
    std::map<std::string, RivalClock> rivals;  // by object name: carried logs
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        json e = json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) {
            error = "line " + std::to_string(lineNo) + " is not JSON";
            return r;
        }
        const std::string ev = e.value("ev", "");
        const double t = e.value("t", 0.0);
        if (ev == "match") {
            const std::string state = e.value("state", "");
            if (state == "running" && start < 0) start = t;
            if (state != "ended") continue;
            end = t;
            r.finished = true;
            r.won = e.value("result", "") == "win";
            r.byHouse = e.value("reason", "") == "house";
            int player = 0, best = 0;
            for (const json& row : e.value("board", json::array())) {
                const int points = row.value("points", 0);
                if (row.value("row", -1) == 0)
                    player = points;
                else
                    best = std::max(best, points);
            }
            r.margin = player - best;
        } else if (start >= 0 && end < 0) {
            if (ev == "score") {
                const int row = e.value("row", -1), points = e.value("points", 0);
                if (row == 0 && points > 0 && r.firstPoint < 0) r.firstPoint = t - start;
            } else if (ev == "rival") {
                rivals[e.value("name", "")].seen(t - start, e.value("logs", 0), e.value("cut", -1),
                                                 position(e));
            } else if (ev == "knock") {
                ++r.knockDowns;
            }
        }
    }
    if (!r.finished || start < 0) {
        error = start < 0 ? "the match never started" : "the match never ended";
        return r;
    }
    r.length = end - start;
    for (auto& [name, clock] : rivals) {
        clock.progressed(r.length);  // close the last stretch at the end
        r.longestRivalStall = std::max(r.longestRivalStall, clock.longest);
    }
    return r;
}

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
        if (m.firstPoint >= 0) firsts.push_back(m.firstPoint);
        coins.push_back(m.coins);
        knocks += m.knockDowns;
        f.longestRivalStall = std::max(f.longestRivalStall, m.longestRivalStall);
    }
    if (f.matches == 0) return f;
    f.winRate = static_cast<double>(f.wins) / f.matches;
    f.medianMargin = median(margins);
    f.medianLength = median(lengths);
    f.medianFirstPoint = firsts.empty() ? -1 : median(firsts);
    f.knockDownsPerMatch = static_cast<double>(knocks) / f.matches;
    f.medianCoins = median(coins);
    return f;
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

std::string toTable(const std::vector<LevelFigures>& levels) {
    std::string out =
        "level  matches  win %  margin  length s  by house  first point s  rival stall s  knocks  "
        "coins\n";
    char buf[200];
    for (const LevelFigures& f : levels) {
        std::snprintf(
            buf, sizeof buf, "%5d  %7d  %5.0f  %6.0f  %8.1f  %8d  %13s  %13.1f  %6.1f  %5.0f\n",
            f.level, f.matches, f.winRate * 100, f.medianMargin, f.medianLength, f.endedByHouse,
            firstPoint(f).c_str(), f.longestRivalStall, f.knockDownsPerMatch, f.medianCoins);
        out += buf;
    }
    return out;
}

std::string toMarkdown(const std::vector<LevelFigures>& levels) {
    std::string out =
        "| level | matches | win % | margin | length s | by house | first point s | rival stall s "
        "| knocks | "
        "coins |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    char buf[200];
    for (const LevelFigures& f : levels) {
        std::snprintf(
            buf, sizeof buf, "| %d | %d | %.0f | %.0f | %.1f | %d | %s | %.1f | %.1f | %.0f |\n",
            f.level, f.matches, f.winRate * 100, f.medianMargin, f.medianLength, f.endedByHouse,
            firstPoint(f).c_str(), f.longestRivalStall, f.knockDownsPerMatch, f.medianCoins);
        out += buf;
    }
    return out;
}

std::string toJson(const std::vector<LevelFigures>& levels, int seeds) {
    nlohmann::json doc = {{"seeds", seeds}, {"levels", nlohmann::json::array()}};
    for (const LevelFigures& f : levels)
        doc["levels"].push_back({{"level", f.level},
                                 {"matches", f.matches},
                                 {"wins", f.wins},
                                 {"winRate", f.winRate},
                                 {"medianMargin", f.medianMargin},
                                 {"medianLength", f.medianLength},
                                 {"endedByHouse", f.endedByHouse},
                                 {"medianFirstPoint", f.medianFirstPoint},
                                 {"longestRivalStall", f.longestRivalStall},
                                 {"knockDownsPerMatch", f.knockDownsPerMatch},
                                 {"medianCoins", f.medianCoins}});
    return doc.dump(2) + "\n";
}

// Win rate as bars (left axis, %), the median margin as a line (right axis, points).
std::string toSvg(const std::vector<LevelFigures>& levels, int seeds) {
    const double w = 760, h = 360, left = 60, right = 60, top = 40, bottom = 50;
    const double plotW = w - left - right, plotH = h - top - bottom;
    double maxMargin = 50;
    for (const LevelFigures& f : levels) maxMargin = std::max(maxMargin, std::fabs(f.medianMargin));
    maxMargin = std::ceil(maxMargin / 50) * 50;
    const size_t n = std::max<size_t>(levels.size(), 1);
    const double slot = plotW / static_cast<double>(n);
    auto marginY = [&](double m) { return top + plotH / 2 - m / maxMargin * plotH / 2; };
    std::ostringstream s;
    char buf[256];
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    std::snprintf(
        buf, sizeof buf,
        "<text x=\"%g\" y=\"22\" font-size=\"15\" fill=\"#222\">Win rate (bars) and median margin "
        "(line) per level, %d seeds each</text>\n",
        left, seeds);
    s << buf;
    for (int pct = 0; pct <= 100; pct += 25) {
        const double y = top + plotH - pct / 100.0 * plotH;
        std::snprintf(
            buf, sizeof buf,
            "<line x1=\"%g\" y1=\"%.1f\" x2=\"%g\" y2=\"%.1f\" stroke=\"#ddd\"/>"
            "<text x=\"%g\" y=\"%.1f\" text-anchor=\"end\" fill=\"#1f5fa8\">%d %%</text>\n",
            left, y, left + plotW, y, left - 6, y + 4, pct);
        s << buf;
    }
    for (double m : {-maxMargin, 0.0, maxMargin}) {
        std::snprintf(buf, sizeof buf, "<text x=\"%g\" y=\"%.1f\" fill=\"#b3541e\">%+.0f</text>\n",
                      left + plotW + 6, marginY(m) + 4, m);
        s << buf;
    }
    std::string line;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelFigures& f = levels[i];
        const double x = left + slot * static_cast<double>(i);
        const double barH = f.winRate * plotH;
        std::snprintf(
            buf, sizeof buf,
            "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#1f5fa8\"/>"
            "<text x=\"%.1f\" y=\"%g\" text-anchor=\"middle\" fill=\"#222\">%d</text>\n",
            x + slot * 0.15, top + plotH - barH, slot * 0.7, barH, x + slot / 2, top + plotH + 18,
            f.level);
        s << buf;
        std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", line.empty() ? "" : " ", x + slot / 2,
                      marginY(f.medianMargin));
        line += buf;
    }
    s << "<polyline fill=\"none\" stroke=\"#b3541e\" stroke-width=\"2.5\" points=\"" << line
      << "\"/>\n";
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\" fill=\"#222\">level</text>\n",
                  left + plotW / 2, h - 12);
    s << buf << "</svg>\n";
    return s.str();
}

}  // namespace hewn::app::balance
