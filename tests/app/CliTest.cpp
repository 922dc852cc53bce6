// The hewn command line, run as a child process the way a player or CI runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::runHewn;
using Result = hewn::test::HewnRun;

// Reads the trace one string per line, without the line ends. A file that cannot be opened gives
// an empty vector rather than an error, so the caller must check for that first.
std::vector<std::string> lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The clock is the number of frames run, not wall time: 5 s at 1/60 s a frame must end on frame
// 300. Preferences and trace both go into the temp folder, which is new for this test.
TEST(Cli, HeadlessRunForFiveSecondsRunsThreeHundredFramesAndExitsZero) {
    hewn::test::TempDir dir;
    dir.write("assets/build.json", R"({"scenes": ["scenes/Empty"]})");
    dir.write("assets/scenes/Empty.json", R"({"objects": []})");
    auto trace = dir.path / "trace.jsonl";
    Result r =
        runHewn("--headless --seconds 5 --assets " + (dir.path / "assets").string() + " --prefs " +
                (dir.path / "prefs.json").string() + " --trace " + trace.string());
    EXPECT_EQ(r.status, 0) << r.out;
    auto l = lines(trace);
    // Must stop the test here: l.back() below is undefined on an empty vector.
    ASSERT_FALSE(l.empty());
    EXPECT_TRUE(std::any_of(l.begin(), l.end(),
                            [](auto& s) { return s.find(R"("ev":"scene")") != s.npos; }));
    // Headless frames are 1/60 s: five seconds is 300 frames, and the run says so at exit.
    EXPECT_NE(l.back().find(R"("ev":"exit")"), std::string::npos);
    EXPECT_NE(l.back().find(R"("f":300)"), std::string::npos) << l.back();
}

TEST(Cli, BadSceneFilePrintsTheMessageAndExitsTwo) {
    hewn::test::TempDir dir;
    dir.write("assets/build.json", R"({"scenes": ["scenes/Bad"]})");
    dir.write("assets/scenes/Bad.json",
              R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    Result r = runHewn("--headless --seconds 1 --assets " + (dir.path / "assets").string() +
                       " --prefs " + (dir.path / "prefs.json").string());
    // Status 2 is for content that does not load; a bad argument gives 64 in the test below.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("scenes/Bad.json: object 'X': unknown component type 'Nope'"),
              std::string::npos)
        << r.out;
}

TEST(Cli, ArgumentsAreCheckedStrictly) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // The bare --seconds ends the line, so its value is missing. In "--seconds -1" the -1 is taken
    // as the value and then refused as a duration, so it gives another message.
    const Case cases[] = {
        {"--help", 0, "usage: hewn"},
        {"--seconds", 64, "--seconds needs a value"},
        {"--seconds -1", 64, "is not a duration"},
        {"--seed x", 64, "is not a whole number"},
        {"--bogus", 64, "unknown argument '--bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = runHewn(c.args);
        // 64 is the usage error of sysexits.h; --help is a request that was met, so it exits 0.
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
