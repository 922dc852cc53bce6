// A preference file that is a symbolic link is written through: the link stays, its target is
// replaced in its own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/content/Prefs.h"
#include "prefs/TempDir.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;

// One way of pointing game/prefs.json at the store; each case runs the same save check in a fresh
// temporary folder.
struct LinkCase {
    const char* name;
    std::string linkText;  // what the link at game/prefs.json holds
    // When false, the link dangles, so the first save has to create the file the link names.
    bool targetExists;
};

TEST(PrefsLink, ASaveReplacesTheLinksTargetAndKeepsTheLink) {
    const LinkCase cases[] = {
        {"relative", "../synced/prefs.json", true},
        {"absolute", "", true},  // the absolute path of synced/prefs.json
        {"chain", "second-link", true},
        {"dangling", "../synced/prefs.json", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir / "game");
        fs::create_directories(dir / "synced");
        fs::path target = dir / "synced" / "prefs.json";
        if (c.targetExists) {
            Prefs seed(target);
            seed.setInt("level", 5);
            ASSERT_TRUE(seed.flush());
        }
        fs::path link = dir / "game" / "prefs.json";
        // The absolute target is known only once the temporary folder exists, so it is filled in
        // here and not in the table.
        std::string text = c.linkText.empty() ? target.string() : c.linkText;
        // The chain takes two hops, prefs.json to second-link to ../synced/prefs.json; relative
        // links resolve from the folder that holds them, here game.
        if (text == "second-link") fs::create_symlink("../synced/prefs.json", dir / "game" / text);
        fs::create_symlink(text, link);

        Prefs store(link);
        EXPECT_EQ(store.getInt("level"), c.targetExists ? 5 : 0);
        store.setInt("level", 6);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(fs::is_symlink(link));
        // The text must match exactly, so a link recreated with a resolved path fails too.
        EXPECT_EQ(fs::read_symlink(link), fs::path(text));
        EXPECT_EQ(Prefs(target).getInt("level"), 6);
        // symlink_status looks at the entry itself, so a regular file written beside the link
        // shows here.
        for (const auto& e : fs::directory_iterator(dir / "game"))
            EXPECT_TRUE(fs::is_symlink(e.symlink_status())) << e.path();
        for (const auto& e : fs::directory_iterator(dir / "synced"))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

// Following a.json leads to b.json and back again, so there is no final target to write and flush
// has to report failure.
TEST(PrefsLink, ALinkLoopIsASaveFailureNotAReplacement) {
    test::TempDir dir;
    fs::create_symlink("b.json", dir / "a.json");
    fs::create_symlink("a.json", dir / "b.json");
    Prefs store(dir / "a.json");
    store.setInt("level", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.saveFailing());
    EXPECT_TRUE(fs::is_symlink(dir / "a.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.json"));
}

}  // namespace
}  // namespace hewn
