// Two copies of the game on one preference file: each save merges into what the other wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(PrefsTwoCopies, SavingAtOnceLosesNoKeyOfEither) {
    test::TempDir dir;
    fs::path file = dir / "prefs.json";
    constexpr int kSaves = 150;
    // Each copy adds a key of its own on every save: a read-merge-replace that raced the other
    // copy's would drop one of that copy's keys for good.
    auto copy = [&](const std::string& prefix) {
        return startCopy([&file, prefix] {
            Prefs store(file);
            for (int i = 0; i < kSaves; ++i) {
                store.setInt(prefix + std::to_string(i), i);
                if (!store.flush()) return 1;
            }
            return 0;
        });
    };
    std::vector<pid_t> copies{copy("a"), copy("b")};
    for (pid_t c : copies) EXPECT_EQ(statusOf(c), 0);
    Prefs after(file);
    EXPECT_EQ(after.values().size(), 2u * kSaves);
    for (int i = 0; i < kSaves; ++i) {
        EXPECT_EQ(after.getInt("a" + std::to_string(i), -1), i);
        EXPECT_EQ(after.getInt("b" + std::to_string(i), -1), i);
    }
}

}  // namespace
}  // namespace hewn
