// Two copies of the game on one preference file: each save merges into what the other wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/Prefs.h"
#include "prefs/TempDir.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process of its own; returns its exit status (0 when it went well).
pid_t startCopy(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    return child;
}

int statusOf(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(PrefsTwoCopies, APurchaseInOneCopySurvivesTheOthersSave) {
    test::TempDir dir;
    fs::path file = dir / "prefs.json";
    {
        Prefs first(file);
        first.setInt("level", 3);
        first.setInt("price", 400);
        ASSERT_TRUE(first.flush());
    }
    Prefs mine(file);  // this copy started before the other one bought its upgrade
    pid_t other = startCopy([&] {
        Prefs theirs(file);
        theirs.setInt("pricelevel", 2);
        theirs.setInt("price", 150);
        return theirs.flush() ? 0 : 1;
    });
    ASSERT_EQ(statusOf(other), 0);
    mine.setInt("level", 4);
    ASSERT_TRUE(mine.flush());
    Prefs after(file);
    EXPECT_EQ(after.getInt("pricelevel"), 2);
    EXPECT_EQ(after.getInt("price"), 150);
    EXPECT_EQ(after.getInt("level"), 4);

    // An erase is this copy's whole store: nothing of the other's outlives it.
    mine.deleteAll();
    mine.setInt("price", 1000);
    ASSERT_TRUE(mine.flush());
    Prefs erased(file);
    EXPECT_EQ(erased.values().size(), 1u);
    EXPECT_EQ(erased.getInt("price"), 1000);
}

TEST(PrefsTwoCopies, CoinsEarnedInOneCopyAndSpentInTheOtherBothCount) {
    struct Case {
        const char* what;
        int64_t mine, theirs;  // what each copy adds to 400 coins, the other copy first
        int32_t after;
    };
    const Case cases[] = {
        {"one earns, the other buys", 30, -250, 180},
        {"both buy", -100, -250, 50},
        // This copy still showed 400 when it bought: the count stops at nothing.
        {"a buy after the other spent it all", -100, -400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::path file = dir / "prefs.json";
        {
            Prefs first(file);
            first.setInt("price", 400);
            ASSERT_TRUE(first.flush());
        }
        Prefs mine(file);
        pid_t other = startCopy([&] {
            Prefs theirs(file);
            theirs.addInt("price", c.theirs);
            return theirs.flush() ? 0 : 1;
        });
        ASSERT_EQ(statusOf(other), 0);
        mine.addInt("price", c.mine);
        ASSERT_TRUE(mine.flush());
        EXPECT_EQ(Prefs(file).getInt("price"), c.after);
    }
}

TEST(PrefsTwoCopies, ACountSetOutrightIsNotAddedToTheOthers) {
    // The developer key erases and grants 1000 coins: that is the count, whatever the other
    // copy earned meanwhile.
    test::TempDir dir;
    fs::path file = dir / "prefs.json";
    {
        Prefs earlier(file);  // gone before the fork: its writer thread with it
        earlier.addInt("price", 70);
        ASSERT_TRUE(earlier.flush());
    }
    Prefs mine(file);
    pid_t other = startCopy([&] {
        Prefs theirs(file);
        theirs.addInt("price", 500);
        return theirs.flush() ? 0 : 1;
    });
    ASSERT_EQ(statusOf(other), 0);
    mine.addInt("price", 5);
    mine.setInt("price", 1000);
    mine.addInt("price", 10);
    ASSERT_TRUE(mine.flush());
    EXPECT_EQ(Prefs(file).getInt("price"), 1010);
}

TEST(PrefsTwoCopies, SavingAtOnceLosesNoKeyOfEither) {
    test::TempDir dir;
    fs::path file = dir / "prefs.json";
    constexpr int kSaves = 150;
    // Each copy adds a key of its own on every save: a read-merge-replace that raced the other
    // copy's would drop one of that copy's keys (or coins) for good.
    auto copy = [&](const std::string& prefix) {
        return startCopy([&file, prefix] {
            Prefs store(file);
            for (int i = 0; i < kSaves; ++i) {
                store.setInt(prefix + std::to_string(i), i);
                store.addInt("price", 1);  // and earns a coin, as both copies do
                if (!store.flush()) return 1;
            }
            return 0;
        });
    };
    std::vector<pid_t> copies{copy("a"), copy("b")};
    for (pid_t c : copies) EXPECT_EQ(statusOf(c), 0);
    Prefs after(file);
    EXPECT_EQ(after.values().size(), 2u * kSaves + 1);
    EXPECT_EQ(after.getInt("price"), 2 * kSaves) << "coins earned in one copy were lost";
    for (int i = 0; i < kSaves; ++i) {
        EXPECT_EQ(after.getInt("a" + std::to_string(i), -1), i);
        EXPECT_EQ(after.getInt("b" + std::to_string(i), -1), i);
    }
}

}  // namespace
}  // namespace hewn
