// Hostile paths and careless command lines, run as a child process the way a player or CI runs
// hewn: things that are not files are refused and left alone, an option is never taken as a
// value, a screenshot or a save that did not happen fails the run, a signal still writes the
// trace, and a display that does not answer is said so.
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo, stat
#include <unistd.h>    // geteuid

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using hewn::test::runHewn;

// A folder of assets with one empty scene: runs start in milliseconds.
struct Tiny {
    hewn::test::TempDir dir;
    Tiny() {
        dir.write("assets/build.json", R"({"scenes": ["scenes/Empty"]})");
        dir.write("assets/scenes/Empty.json", R"({"objects": []})");
    }
    std::string args(const std::string& more) const {
        return "--headless --assets " + (dir.path / "assets").string() + " " + more;
    }
    std::string at(const std::string& name) const { return (dir.path / name).string(); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HostilePaths, ThingsThatAreNotFilesAreRefusedAndLeftAlone) {
    Tiny t;
    t.dir.write("folder/keep.txt", "mine");
    ASSERT_EQ(::mkfifo(t.at("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", t.dir.path / "device");
    t.dir.write("huge.jsonl", "");
    fs::resize_file(t.dir.path / "huge.jsonl", 17u << 20);  // sparse: costs no disk
    struct Case {
        std::string option, name, says;
    };
    const Case cases[] = {
        {"--prefs", "folder", "is a folder, not a regular file"},
        {"--prefs", "fifo", "is a FIFO, not a regular file"},
        {"--prefs", "device", "is a device, not a regular file"},
        {"--input", "folder", "is a folder, not an input file"},
        {"--input", "fifo", "is a FIFO, not an input file"},
        {"--input", "device", "is a device, not an input file"},
        {"--input", "huge.jsonl", "more than an input file may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.name);
        std::string prefs = c.option == "--prefs" ? "" : " --prefs " + t.at("p.json");
        auto r = runHewn(t.args("--seconds 1 " + c.option + " " + t.at(c.name) + prefs));
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(slurp(t.dir.path / "folder/keep.txt"), "mine");
        EXPECT_TRUE(fs::is_fifo(t.dir.path / "fifo"));
        EXPECT_TRUE(fs::is_symlink(t.dir.path / "device"));
        for (const auto& e : fs::directory_iterator(t.dir.path))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos)
                << e.path();
    }
}

TEST(HostilePaths, AnOptionIsNeverTakenAsAValue) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--prefs --headless", "--prefs needs a value, not the option '--headless'"},
        {"--input --seconds 1", "--input needs a value, not the option '--seconds'"},
        {"--trace --help", "--trace needs a value, not the option '--help'"},
        {"--seed -h", "--seed needs a value, not the option '-h'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        auto r = runHewn(c.args);
        EXPECT_EQ(r.status, 64);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(HostilePaths, AScreenshotThatWasNotWrittenFailsTheRun) {
    Tiny t;
    struct Case {
        std::string more, says;
    };
    const Case cases[] = {
        {"--screenshot " + t.at("late.png") + " --at 5",
         "the run ended at 1.00 s, before --at 5.00 s"},
        {"--screenshot " + t.at("no/such/folder/shot.png"), "shot.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        auto r = runHewn(t.args("--seconds 1 --prefs " + t.at("p.json") + " " + c.more));
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(HostilePaths, AFailedSaveKeepsTheOldFileWarnsAndFailsAHeadlessRun) {
    Tiny t;
    // The developer key F wipes the store and grants 1000 coins: a change to save at 0.5 s.
    t.dir.write("keys.jsonl", "{\"t\":0.5,\"do\":\"key\",\"key\":\"F\",\"action\":\"down\"}\n");
    t.dir.write("file", "a file where a folder should be");
    const std::string old = R"({"version": 1, "values": {"price": 5}})";
    // Its temp file's name ("<name>.tmp-<pid>-XXXXXX") is longer than a name may be.
    const std::string longName(245, 'p');
    t.dir.write(longName + ".json", old);
    t.dir.write("locked/prefs.json", old);
    struct Case {
        std::string file;
        bool needsNonRoot;
    };
    const Case cases[] = {
        {t.at("file/prefs.json"), false},
        {t.at(longName + ".json"), false},
        {t.at("locked/prefs.json"), true},  // root writes into read-only folders
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        SCOPED_TRACE(c.file.substr(0, 80));
        if (c.needsNonRoot)
            fs::permissions(t.dir.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        // The shipped game: its developer key is what changes the store.
        auto r = runHewn("--headless --seconds 1 --dev-keys --input " + t.at("keys.jsonl") +
                         " --prefs " + c.file);
        if (c.needsNonRoot) fs::permissions(t.dir.path / "locked", fs::perms::owner_all);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("warning: prefs: cannot save"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("the preferences could not be saved"), std::string::npos) << r.out;
        if (fs::exists(c.file)) {
            EXPECT_EQ(slurp(c.file), old);
        }
    }
}

TEST(HostilePaths, AStopSignalStillWritesTheTraceToTheEnd) {
    Tiny t;
    const std::string trace = t.at("trace.jsonl");
    // A run with no end, stopped by SIGTERM once it is under way (the shell runs the lines).
    auto r = runHewn(t.args("--seconds 100000 --prefs " + t.at("p.json") + " --trace " + trace +
                            " & sleep 1; kill -TERM $!; wait $!"));
    EXPECT_EQ(r.status, 128 + 15) << r.out;
    auto events = hewn::test::readTrace(trace);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(hewn::test::isEvent(events.front(), "scene") ||
                hewn::test::isEvent(events.front(), "log"))
        << events.front().dump();
    EXPECT_TRUE(hewn::test::isEvent(events.back(), "exit")) << events.back().dump();
    EXPECT_EQ(events.back().value("code", 0), 128 + 15);
}

TEST(HostilePaths, ADisplayThatDoesNotAnswerIsSaidAndFailsTheRun) {
    Tiny t;
    // A display number nobody serves.
    int n = 90;
    while (n < 200 && fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    const std::string display = ":" + std::to_string(n);
    const char* saved = std::getenv("DISPLAY");
    const std::string before = saved ? saved : "";
    ::setenv("DISPLAY", display.c_str(), 1);
    auto r = runHewn("--assets " + (t.dir.path / "assets").string() + " --seconds 1 --prefs " +
                     t.at("p.json"));
    if (saved)
        ::setenv("DISPLAY", before.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << r.out;
}

}  // namespace
