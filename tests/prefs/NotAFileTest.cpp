// A store path that names a folder, a FIFO or a device is not ours: it is neither moved aside
// nor replaced, the store starts from defaults, says why, and never saves there.
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo

#include <filesystem>
#include <fstream>

#include "platform/content/Prefs.h"
#include "platform/debug/Log.h"
#include "prefs/TempDir.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;

TEST(PrefsNotAFile, IsLeftAloneAndNeverSavedTo) {
    test::TempDir dir;
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "folder" / "keep.txt") << "mine";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "device");
    struct Case {
        const char* name;
        const char* why;
        fs::file_type type;
    };
    const Case cases[] = {
        {"folder", "is a folder", fs::file_type::directory},
        {"fifo", "is a FIFO", fs::file_type::fifo},
        {"device", "is a device", fs::file_type::character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        EXPECT_EQ(Prefs::notAFile(path), c.why);
        Log log;
        {
            Prefs store(path, &log);
            EXPECT_EQ(store.unusable(), c.why);
            EXPECT_TRUE(store.setAside().empty());
            EXPECT_TRUE(store.values().empty());
            store.setInt("price", 5);
            EXPECT_FALSE(store.flush());
            EXPECT_TRUE(store.saveFailing());
        }
        EXPECT_EQ(fs::status(path).type(), c.type);
        EXPECT_TRUE(log.contains("left alone")) << c.name;
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos)
                << e.path();
    }
    EXPECT_TRUE(fs::exists(dir / "folder" / "keep.txt"));
    // A missing file and a regular one are files the store may use.
    EXPECT_EQ(Prefs::notAFile(dir / "missing.json"), "");
    std::ofstream(dir / "damaged.json") << "{";
    EXPECT_EQ(Prefs::notAFile(dir / "damaged.json"), "");
}

}  // namespace
}  // namespace hewn
