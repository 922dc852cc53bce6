// The hewn command line, run as a child process the way a player or CI runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::runHewn;
using Result = hewn::test::HewnRun;

// Splits the file at newlines. A file that cannot be opened gives an empty vector, just as an
// empty file does, so one check for emptiness covers both. A newline at the end adds no empty
// entry, which lets a caller take back() as the last record.
std::vector<std::string> lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Cli, HeadlessRunForFiveSecondsRunsThreeHundredFramesAndExitsZero) {
    hewn::test::TempDir dir;
    dir.write("assets/build.json", R"({"scenes": ["scenes/Empty"]})");
    dir.write("assets/scenes/Empty.json", R"({"objects": []})");
    auto trace = dir.path / "trace.jsonl";
    // The preferences and the trace both go into the temp folder, so nothing stored by another run
    // can change this one, and the files go when the folder does.
    Result r =
        runHewn("--headless --seconds 5 --assets " + (dir.path / "assets").string() + " --prefs " +
                (dir.path / "prefs.json").string() + " --trace " + trace.string());
    EXPECT_EQ(r.status, 0) << r.out;
    auto l = lines(trace);
    // This has to be an ASSERT: calling back() on an empty vector below is undefined behaviour.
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
    // The JSON itself is well formed and only the component type is unknown, so the failure has to
    // come from building the scene and not from parsing it.
    dir.write("assets/scenes/Bad.json",
              R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    Result r = runHewn("--headless --seconds 1 --assets " + (dir.path / "assets").string() +
                       " --prefs " + (dir.path / "prefs.json").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("scenes/Bad.json: object 'X': unknown component type 'Nope'"),
              std::string::npos)
        << r.out;
}

// Each row is a separate child run, and its text need only appear somewhere in the output. Three
// rows repeat --help because a row checks a single piece of text.
TEST(Cli, ArgumentsAreCheckedStrictly) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // The rows expect 0 for help, 64 for an argument that is malformed or unknown, and 2 where the
    // argument is well formed but the folder it names is missing. For the range 1 to 256, 100000
    // tries the upper side of --jobs, while 0 tries the lower bound of --seeds.
    const Case cases[] = {
        {"--help", 0, "usage: hewn"},
        {"--seconds", 64, "--seconds needs a value"},
        {"--seconds -1", 64, "is not a duration"},
        {"--seed x", 64, "is not a whole number"},
        {"--bogus", 64, "unknown argument '--bogus'"},
        {"--help", 0, "usage: hewn [validate|bench|balance]"},
        {"--help", 0, "--level 0 is \"LEVEL 1\""},
        {"balance --help", 0, "usage: hewn balance"},
        {"balance -h", 0, "levels are numbered as their caption shows them, from 1"},
        {"balance --jobs 100000", 64,
         "--jobs: '100000' is out of range; expected a whole number from 1 to 256 (child runs at "
         "once)"},
        {"balance --jobs", 64, "--jobs: needs a value; expected a whole number from 1 to 256"},
        {"balance --seeds 0", 64, "--seeds: '0' is out of range; expected a whole number from 1"},
        {"balance --assets /nonexistent", 2,
         "--assets: '/nonexistent' is not a folder; expected the game's assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = runHewn(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

// The child inherits this process's environment, so both variables are removed here before the
// runs and put back after them.
TEST(Cli, WithoutADisplayARunThatNeedsAWindowSaysSoAtOnce) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // The values are copied because a later setenv or unsetenv may invalidate what getenv
    // returned. After that the raw pointers serve only as null tests, which tell a variable that
    // was unset from one that was set to nothing.
    const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* args;
        int status;
        bool saysNoDisplay;
    };
    // The first three rows need a window and must fail. The last is the counterpart: with
    // --headless the same bare environment is no obstacle, and a tenth of a second keeps it short.
    const Case cases[] = {
        {"--seconds 1", 1, true},
        {"--screenshot /nonexistent/shot.png --at 3", 1, true},
        {"", 1, true},
        {"--headless --seconds 0.1", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        hewn::test::TempDir dir;
        Result r = runHewn(std::string(c.args) + " --prefs " + (dir.path / "p.json").string());
        EXPECT_EQ(r.status, c.status) << r.out;
        // Both sides are bools, so the headless row also proves that the message is absent.
        EXPECT_EQ(r.out.find("hewn: no display: neither DISPLAY nor WAYLAND_DISPLAY is set") !=
                      std::string::npos,
                  c.saysNoDisplay)
            << r.out;
        if (c.saysNoDisplay) {
            EXPECT_NE(r.out.find("add --headless"), std::string::npos) << r.out;
        }
    }
    // The checks above are EXPECTs, which do not leave the test, so a failed row still gets here.
    // An ASSERT in the loop could return early and leave later tests without a display.
    if (display) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland) ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace
