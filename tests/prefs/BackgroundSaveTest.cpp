// Saves handed to the writer thread land in order, nothing is lost at the end, failures still
// reach the log and the caller. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Prefs.h"
#include "platform/debug/Log.h"
#include "prefs/TempDir.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;

TEST(PrefsBackground, FrameSavesLandInOrderAndTheLastOneIsKept) {
    test::TempDir dir;
    fs::path file = dir / "prefs.json";
    constexpr int kFrames = 300;
    {
        Prefs store(file);
        for (int frame = 1; frame <= kFrames; ++frame) {
            store.setInt("level", frame);
            store.setInt("frame" + std::to_string(frame), frame);
            if (frame == 100) store.deleteAll();  // an erase keeps its place among the saves
            store.saveInBackground();
        }
    }  // closing the store waits for the writer
    Prefs after(file);
    EXPECT_EQ(after.getInt("level"), kFrames);
    EXPECT_FALSE(after.hasKey("frame99"));
    EXPECT_FALSE(after.hasKey("frame100"));
    for (int frame = 101; frame <= kFrames; ++frame)
        EXPECT_EQ(after.getInt("frame" + std::to_string(frame)), frame) << frame;
}

TEST(PrefsBackground, AFailedBackgroundSaveIsToldAndRetriedByTheNextFlush) {
    test::TempDir dir;
    fs::path blocker = dir / "data";
    std::ofstream(blocker) << "a file where the folder should be";
    Log log;
    Prefs store(blocker / "prefs.json", &log);
    store.setInt("level", 9);
    store.saveInBackground();
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.saveFailing());
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(log.contains("cannot save"));

    fs::remove(blocker);
    store.setInt("price", 3);
    store.saveInBackground();
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saveFailing());
    EXPECT_FALSE(store.dirty());
    Prefs after(blocker / "prefs.json");
    EXPECT_EQ(after.getInt("level"), 9);
    EXPECT_EQ(after.getInt("price"), 3);
}

}  // namespace
}  // namespace hewn
