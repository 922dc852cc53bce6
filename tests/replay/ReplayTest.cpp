// Replays: the same seed and the same input file give a byte-identical trace, on every level,
// and past the first interstitial however slow or starved the ad network's worker thread is.
#include <gtest/gtest.h>
#include <sched.h>     // sched_getaffinity for the busy copies' core
#include <signal.h>    // kill
#include <sys/wait.h>  // WEXITSTATUS
#include <unistd.h>    // fork

#include <cstdio>
#include <cstdlib>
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

// A seeded bot run past the first interstitial (shown as match 1 ends, about 70 s in, and closed
// by the bot's tap once its 5 s countdown is over) into the second match, on a fresh store.
// `prefix` goes before the command.
std::string playPastTheFirstAd(const hewn::test::TempDir& dir, const std::string& prefix) {
    auto prefs = dir.path / "ad-prefs.json";
    auto trace = dir.path / "ad-trace.jsonl";
    std::filesystem::remove(prefs);
    std::filesystem::remove(trace);
    std::string cmd = prefix + " " + HEWN_BINARY +
                      " --headless --autoplay --seed 1 --seconds 90 --level 0 --prefs " +
                      prefs.string() + " --trace " + trace.string() + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    return readAll(trace);
}

// Real processes that spin on one core until killed.
struct BusyCopies {
    std::vector<pid_t> pids;
    BusyCopies(int cpu, int count) {
        for (int i = 0; i < count; ++i) {
            pid_t pid = ::fork();
            if (pid == 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                ::sched_setaffinity(0, sizeof one, &one);
                volatile unsigned long spins = 0;
                while (true) spins = spins + 1;
            }
            if (pid > 0) pids.push_back(pid);
        }
    }
    ~BusyCopies() {
        for (pid_t pid : pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    BusyCopies(const BusyCopies&) = delete;
    BusyCopies& operator=(const BusyCopies&) = delete;
};

int firstAllowedCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) return c;
    return 0;
}

TEST(ReplayPastTheFirstAd, ASlowedOrStarvedAdWorkerLeavesTheTraceAsItIs) {
    hewn::test::TempDir dir;
    const std::string idle = playPastTheFirstAd(dir, "");
    const size_t closed = idle.find(R"("what":"close","format":"interstitial")");
    ASSERT_NE(closed, std::string::npos) << "the run ended before the first interstitial closed";
    ASSERT_NE(idle.find(R"("ev":"match","state":"running")", closed), std::string::npos)
        << "the second match did not start";

    // Every job of the worker takes 40 ms of real time: the loop waits for it.
    const std::string slowed = playPastTheFirstAd(dir, "HEWN_AD_WORKER_DELAY_MS=40");
    EXPECT_TRUE(idle == slowed) << "slowed worker: traces differ at "
                                << firstDifference(idle, slowed);

    // The game, its worker and two spinning processes on one core.
    const int cpu = firstAllowedCpu();
    std::string busyTrace;
    {
        BusyCopies busy(cpu, 2);
        busyTrace = playPastTheFirstAd(dir, "taskset -c " + std::to_string(cpu));
    }
    EXPECT_TRUE(idle == busyTrace)
        << "busy core: traces differ at " << firstDifference(idle, busyTrace);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Replay, ::testing::Range(0, kLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
