// The preference store: values survive restarts, damaged files are kept aside, saves never tear.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/content/Prefs.h"
#include "platform/debug/Log.h"
#include "prefs/PrefsKillLoop.h"
#include "prefs/TempDir.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Drives Prefs through real files in a fresh TempDir: one store writes, and a second store opened
// on the same path shows what reached the disk. The two byte helpers go around the store, so a
// test can plant exact content and compare it afterwards. A Log handed to a store collects its
// warnings. The TempDir is declared before the stores, because a store may still save as it is
// destroyed and needs its folder then.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes before the function returns, so the bytes can be read at once. The
// parent folder must already exist.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(PrefsTest, ValuesSurviveARestart) {
    TempDir dir;
    fs::path file = dir / "nested" / "hewn" / "prefs.json";
    {
        Prefs prefs(file);
        prefs.setInt("level", 7);
        prefs.setInt("price", INT32_MAX);
        prefs.setInt("cash", INT32_MIN);
        EXPECT_TRUE(prefs.dirty());
        EXPECT_TRUE(prefs.flush());
        EXPECT_FALSE(prefs.dirty());
    }
    // Only the second store gets the log, so the empty history at the end speaks for loading
    // alone.
    Log log;
    Prefs again(file, &log);
    EXPECT_EQ(again.getInt("level"), 7);
    EXPECT_EQ(again.getInt("price"), INT32_MAX);
    EXPECT_EQ(again.getInt("cash"), INT32_MIN);
    EXPECT_FALSE(again.hasKey("idfa"));
    // An absent key reads as 0, so hasKey is needed to tell it from a stored 0.
    EXPECT_EQ(again.getInt("idfa"), 0);
    EXPECT_TRUE(log.history().empty());
}

// Nothing calls flush here. The temporary Prefs dies at the end of its statement, and its
// destructor does the save.
TEST(PrefsTest, PendingChangesAreSavedWhenTheStoreCloses) {
    TempDir dir;
    { Prefs(dir / "prefs.json").setInt("pricelevel", 4); }
    EXPECT_EQ(Prefs(dir / "prefs.json").getInt("pricelevel"), 4);
}

TEST(PrefsTest, EraseAllSurvivesARestartAndObserversSeeEveryStore) {
    TempDir dir;
    fs::path file = dir / "prefs.json";
    {
        Prefs prefs(file);
        prefs.setInt("level", 3);
        prefs.setInt("price", 50);
        // Puts both values on disk first; otherwise the reload below could not show that deleteAll
        // reaches what an earlier run saved.
        prefs.flush();
    }
    Prefs prefs(file);
    std::vector<std::string> seen;
    prefs.onSet = [&](const std::string& key, int32_t v) {
        seen.push_back(key + "=" + std::to_string(v));
    };
    prefs.onClear = [&] { seen.push_back("clear"); };
    prefs.deleteAll();
    prefs.setInt("price", 1000);
    prefs.setInt("price", 1000);  // unchanged values are still reported
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(seen, (std::vector<std::string>{"clear", "price=1000", "price=1000"}));

    Prefs reloaded(file);
    EXPECT_FALSE(reloaded.hasKey("level"));
    EXPECT_EQ(reloaded.getInt("price"), 1000);
    EXPECT_EQ(reloaded.values().size(), 1u);
}

TEST(PrefsTest, AMissingFileStartsFromDefaultsQuietlyAndIsNotCreatedUntilSomethingChanges) {
    TempDir dir;
    Log log;
    Prefs prefs(dir / "prefs.json", &log);
    EXPECT_TRUE(prefs.values().empty());
    // With nothing to save, flush counts as a success and writes no file.
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    EXPECT_TRUE(log.history().empty());
}

// What a stored file holds and how loading it must go.
struct StoredFileCase {
    // Also the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // A std::string, since some cases hold NUL bytes that would end a C string early.
    std::string bytes;
    bool damaged;
    std::string reason;  // part of the warning for a damaged file
    int32_t level;       // "level" read back from an accepted file
};

std::ostream& operator<<(std::ostream& os, const StoredFileCase& c) {
    return os << c.name;
}

class StoredFileTest : public testing::TestWithParam<StoredFileCase> {};

// An accepted file stays as it was and gives no warning. A damaged one is moved away, so the store
// starts empty, the old bytes stay readable and the path is free for the next save.
TEST_P(StoredFileTest, LoadsOrIsKeptAsideByteForByte) {
    const StoredFileCase& c = GetParam();
    TempDir dir;
    fs::path file = dir / "prefs.json";
    writeBytes(file, c.bytes);
    Log log;
    Prefs prefs(file, &log);

    if (!c.damaged) {
        EXPECT_TRUE(log.history().empty()) << log.history().front();
        EXPECT_TRUE(prefs.setAside().empty());
        EXPECT_EQ(prefs.getInt("level"), c.level);
        EXPECT_EQ(readBytes(file), c.bytes);
        return;
    }
    ASSERT_EQ(log.history().size(), 1u);
    const std::string& warning = log.history().front();
    EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
    EXPECT_EQ(prefs.setAside(), dir / "prefs.json.damaged-1");
    EXPECT_EQ(readBytes(prefs.setAside()), c.bytes);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(prefs.values().empty());

    prefs.setInt("level", 2);
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(Prefs(file).getInt("level"), 2);
    EXPECT_EQ(readBytes(prefs.setAside()), c.bytes);
}

// Both braces stay open, so a case adds its own entries and the closing }}. The header is 23 bytes
// and "level":3 adds 9, which puts the NUL of the nul_inside case at offset 32.
const std::string kHeader = R"({"version":1,"values":{)";

// The number cases sit on both sides of the int32 limits: 2147483647 loads, 2147483648 is refused,
// and a value too big even for 64 bits gives the same reason. A missing "values" member counts as
// empty, while a missing version is damage.
INSTANTIATE_TEST_SUITE_P(
    Prefs, StoredFileTest,
    testing::Values(
        StoredFileCase{"compact", kHeader + R"("level":3,"price":1000}})", false, "", 3},
        StoredFileCase{"spaced", "\n{ \"values\" : { \"level\" : -5 } ,\n \"version\" : 1 }\n",
                       false, "", -5},
        StoredFileCase{"no_values", R"({"version":1})", false, "", 0},
        StoredFileCase{"at_max", kHeader + R"("level":2147483647}})", false, "", INT32_MAX},
        StoredFileCase{"at_min", kHeader + R"("level":-2147483648}})", false, "", INT32_MIN},
        StoredFileCase{"just_over_max", kHeader + R"("level":2147483648}})", true,
                       "outside 32 bits", 0},
        StoredFileCase{"just_under_min", kHeader + R"("level":-2147483649}})", true,
                       "outside 32 bits", 0},
        StoredFileCase{"beyond_64_bits", kHeader + R"("level":99999999999999999999}})", true,
                       "outside 32 bits", 0},
        StoredFileCase{"empty", "", true, "empty", 0},
        StoredFileCase{"truncated", kHeader + R"("level":3,"pri)", true, "parse error", 0},
        StoredFileCase{"garbage", "\x89PNG\r\n\x1a\n\xff\xfe junk", true, "parse error", 0},
        StoredFileCase{"zeroed", std::string(48, '\0'), true, "NUL byte at offset 0", 0},
        StoredFileCase{"nul_inside", kHeader + std::string("\"level\":3\0}}", 13), true,
                       "NUL byte at offset 32", 0},
        StoredFileCase{"trailing_junk", kHeader + R"("level":3}}x)", true, "parse error", 0},
        StoredFileCase{"not_an_object", "[1,2,3]", true, "a list, not an object", 0},
        StoredFileCase{"string_value", kHeader + R"("level":"3"}})", true,
                       "value of \"level\" is a string", 0},
        StoredFileCase{"fraction_value", kHeader + R"("level":1.5}})", true, "a fraction", 0},
        StoredFileCase{"object_value", kHeader + R"("level":{}}})", true, "an object", 0},
        StoredFileCase{"values_not_object", R"({"version":1,"values":[]})", true,
                       "member \"values\" is a list", 0},
        StoredFileCase{"duplicate_key", kHeader + R"("level":3,"level":4}})", true,
                       "duplicate key \"level\"", 0},
        StoredFileCase{"duplicate_version", R"({"version":1,"version":1,"values":{}})", true,
                       "duplicate key \"version\"", 0},
        StoredFileCase{"newer_version", R"({"version":2,"values":{}})", true,
                       "unsupported version 2", 0},
        StoredFileCase{"no_version", R"({"values":{"level":3}})", true, "no \"version\"", 0},
        StoredFileCase{"unknown_member", R"({"version":1,"values":{},"extra":1})", true,
                       "unknown member \"extra\"", 0},
        StoredFileCase{"bad_utf8_key", kHeader + "\"lev\xffl\":3}}", true, "parse error", 0}),
    [](const testing::TestParamInfo<StoredFileCase>& info) { return info.param.name; });

// The number counts up past names already taken: damaged-1 exists, so the new file becomes
// damaged-2.
TEST(PrefsTest, ANewDamagedFileNeverReplacesAnOlderOne) {
    TempDir dir;
    fs::path file = dir / "prefs.json";
    writeBytes(dir / "prefs.json.damaged-1", "first");
    writeBytes(file, "second");
    Log log;
    Prefs prefs(file, &log);
    EXPECT_EQ(prefs.setAside(), dir / "prefs.json.damaged-2");
    EXPECT_EQ(readBytes(dir / "prefs.json.damaged-1"), "first");
    EXPECT_EQ(readBytes(dir / "prefs.json.damaged-2"), "second");
}

TEST(PrefsTest, AFailedSaveKeepsTheChangesWarnsOnceAndSucceedsLater) {
    TempDir dir;
    // A plain file in the folder's place makes the save fail for every user, whereas permissions
    // would not stop root.
    fs::path blocker = dir / "data";
    fs::path file = blocker / "prefs.json";
    writeBytes(blocker, "a file where the folder should be");
    Log log;
    Prefs prefs(file, &log);
    prefs.setInt("level", 9);
    EXPECT_FALSE(prefs.flush());
    EXPECT_FALSE(prefs.flush());
    EXPECT_TRUE(prefs.dirty());
    ASSERT_EQ(log.history().size(), 1u);
    EXPECT_NE(log.history().front().find(file.string()), std::string::npos);

    // With the blocker gone the folder can be created. The retry needs no new setInt, because the
    // change is still pending.
    fs::remove(blocker);
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(Prefs(file).getInt("level"), 9);
}

TEST(PrefsTest, TempFilesOfDeadWritersAreRemovedAndLiveOnesKept) {
    TempDir dir;
    pid_t dead = ::fork();
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program.
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // The child has been waited for, so its pid no longer names a process; left as a zombie it
    // would still look alive.
    fs::path stale = dir / ("prefs.json.tmp-" + std::to_string(dead) + "-a1b2c3");
    // The parent process stands in for another writer that is still running.
    fs::path live = dir / ("prefs.json.tmp-" + std::to_string(::getppid()) + "-d4e5f6");
    fs::path unrelated = dir / "prefs.json.tmp-notes";
    for (const auto& f : {stale, live, unrelated}) writeBytes(f, "{");

    Prefs prefs(dir / "prefs.json");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(unrelated));
}

TEST(PrefsTest, KeysThatAreNotTextAreRefused) {
    TempDir dir;
    Log log;
    Prefs prefs(dir / "prefs.json", &log);
    // The byte 0xFF occurs nowhere in UTF-8. The call drops the value with a warning, and the
    // later flush shows that the store can still save.
    prefs.setInt("bad\xff", 1);
    EXPECT_FALSE(prefs.hasKey("bad\xff"));
    EXPECT_TRUE(log.contains("not valid UTF-8"));
    prefs.setInt("level", 1);
    EXPECT_TRUE(prefs.flush());
}

struct DefaultPathCase {
    const char* xdg;
    const char* home;
    const char* expected;
};

// Only an absolute XDG path is used. An unset (null), empty or relative one falls back to
// .local/share under the home folder.
TEST(PrefsTest, DefaultPathFollowsTheXdgRules) {
    const DefaultPathCase cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/hewn/prefs.json"},
        {nullptr, "/home/u", "/home/u/.local/share/hewn/prefs.json"},
        {"", "/home/u", "/home/u/.local/share/hewn/prefs.json"},
        {"relative/dir", "/home/u", "/home/u/.local/share/hewn/prefs.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Prefs::defaultPathFor(c.xdg, c.home), fs::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)");
}

TEST(PrefsTest, AWriterKilledMidSaveNeverLeavesAFileThatFailsToLoad) {
    TempDir dir;
    // One loop serves all 50 kills on the same file; an empty string from killOnce means that no
    // problem was found.
    test::PrefsKillLoop loop(dir / "prefs.json", 20240611u);
    for (int kill = 0; kill < 50; ++kill) {
        std::string problem = loop.killOnce();
        ASSERT_TRUE(problem.empty()) << "kill " << kill << ": " << problem;
    }
}

}  // namespace
}  // namespace hewn
