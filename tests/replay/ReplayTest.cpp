// Replays: the same seed and the same input file give a byte-identical trace, on every level.
#include <gtest/gtest.h>
#include <sys/wait.h>  // WEXITSTATUS

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestEngine.h"

namespace {

constexpr int kLevels = 12;

// The bot plays (its choices draw on the seeded random source and on where physics and the
// crowd put everyone, and it traces its position every second); the file adds a card tap
// before the start and screen dumps before, during and after the first seconds of play.
const char* const kInput =
    R"({"t": 1, "do": "dump"}
{"t": 1.5, "do": "click", "path": "Canvas/Cards/Income"}
{"t": 8, "do": "dump"}
{"t": 15.5, "do": "dump"}
)";

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ga = static_cast<bool>(std::getline(x, la));
        bool gb = static_cast<bool>(std::getline(y, lb));
        if (!ga && !gb) return "";
        if (la != lb || ga != gb)
            return "line " + std::to_string(line) + ":\n  " + (ga ? la : "<end>") + "\n  " +
                   (gb ? lb : "<end>");
    }
}

// One run from a fresh store that holds the level, so that every run starts alike.
std::string play(const hewn::test::TempDir& dir, int level) {
    auto prefs = dir.path / "prefs.json";
    auto trace = dir.path / "trace.jsonl";
    std::filesystem::remove(prefs);
    std::filesystem::remove(trace);
    {
        std::ofstream p(prefs);
        p << R"({"version": 1, "values": {"level": )" << level << "}}\n";
    }
    std::string cmd =
        std::string(HEWN_BINARY) + " --headless --autoplay --seed 7 --seconds 16 --level " +
        std::to_string(level) + " --input " + (dir.path / "input.jsonl").string() + " --prefs " +
        prefs.string() + " --trace " + trace.string() + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    return readAll(trace);
}

class Replay : public ::testing::TestWithParam<int> {};

TEST_P(Replay, SameSeedAndInputGiveTheSameTrace) {
    hewn::test::TempDir dir;
    dir.write("input.jsonl", kInput);
    int level = GetParam();
    std::string first = play(dir, level);
    std::string second = play(dir, level);
    // The level asked for is the one that ran, and the match started.
    EXPECT_NE(first.find("\"text\":\"LEVEL " + std::to_string(level + 1) + "\""),
              std::string::npos);
    EXPECT_NE(first.find(R"("state":"running")"), std::string::npos);
    EXPECT_NE(first.find(R"("ev":"bot")"), std::string::npos);
    EXPECT_TRUE(first == second) << "traces differ at " << firstDifference(first, second);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Replay, ::testing::Range(0, kLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
