// Every shipped level plays: `hewn --headless --autoplay --level N --seed 1` finishes a match,
// exits 0 and prints the result and the final board, one row a line. One test case a level, so
// that CTest runs them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

#include "support/EditedAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::isEvent;
using hewn::test::kShippedLevels;
using nlohmann::json;

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, AutoplayFinishesAMatchAndPrintsTheBoard) {
    const int level = GetParam();
    hewn::test::TempDir dir;
    const auto trace = dir.path / "trace.jsonl";
    hewn::test::HewnRun run = hewn::test::runHewn(
        "--headless --autoplay --level " + std::to_string(level) + " --seed 1 --prefs " +
        (dir.path / "prefs.json").string() + " --trace " + trace.string());
    ASSERT_EQ(run.status, 0) << run.out;

    // "match 1: win" or "lose", then "1. Name - P pts" a row, best first.
    auto lines = hewn::test::linesOf(run.out);
    auto result = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l == "match 1: win" || l == "match 1: lose";
    });
    ASSERT_NE(result, lines.end()) << run.out;
    const std::regex row(R"((\d+)\. (.+) - (-?\d+) pts)");
    std::vector<std::pair<std::string, int>> board;
    for (auto it = result + 1; it != lines.end(); ++it) {
        std::smatch m;
        if (!std::regex_match(*it, m, row)) break;
        EXPECT_EQ(std::stoi(m[1]), static_cast<int>(board.size()) + 1) << *it;
        board.emplace_back(m[2], std::stoi(m[3]));
    }
    ASSERT_GE(board.size(), 3u) << run.out;  // the player and at least two rivals
    for (size_t i = 1; i < board.size(); ++i) EXPECT_GE(board[i - 1].second, board[i].second);

    // The level asked for is the one played, and the board printed is the one that ended it.
    const json* ended = nullptr;
    bool started = false;
    std::vector<json> events = hewn::test::readTrace(trace);
    char name[16];
    std::snprintf(name, sizeof name, "Level_%02d", level);
    for (const json& e : events) {
        if (isEvent(e, "analytics") && e.value("status", "") == "start")
            started = e["name"] == name;
        if (isEvent(e, "match") && e.value("state", "") == "ended") ended = &e;
    }
    EXPECT_TRUE(started) << "no start of " << name;
    ASSERT_NE(ended, nullptr);
    const json& traced = (*ended)["board"];
    ASSERT_EQ(traced.size(), board.size());
    for (size_t i = 0; i < board.size(); ++i) {
        EXPECT_EQ(traced[i]["name"], board[i].first);
        EXPECT_EQ(traced[i]["points"], board[i].second);
    }
    const bool won = *result == "match 1: win";
    EXPECT_EQ(won, hewn::test::playerWins(traced));
    EXPECT_EQ((*ended)["result"], won ? "win" : "lose");
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::Range(0, kShippedLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
