// A window run whose saves fail shows the player so and ends non-zero (offscreen, no display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "prefs/TempDir.h"
#include "support/HewnRun.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then puts back what was there.
class EnvSetting {
  public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        const char* was = std::getenv(name);
        if (was) before_ = was;
        had_ = was != nullptr;
        ::setenv(name, value, 1);
    }
    ~EnvSetting() {
        if (had_)
            ::setenv(name_, before_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

  private:
    const char* name_;
    std::string before_;
    bool had_ = false;
};

TEST(PrefsWindowSave, AFailedSaveIsOnScreenAndFailsTheRun) {
    test::TempDir dir;
    std::ofstream(dir / "blocker") << "a file where the store's folder should be";
    // The developer key F erases the store and grants coins: a change to save at 0.3 s.
    std::ofstream(dir / "keys.jsonl")
        << "{\"t\":0.3,\"do\":\"key\",\"key\":\"F\",\"action\":\"down\"}\n"
        << "{\"t\":0.8,\"do\":\"dump\",\"what\":\"ui\"}\n";
    fs::path trace = dir / "trace.jsonl";
    // A window on SDL's offscreen driver: the window run's own loop, with nothing to show it on.
    EnvSetting display("DISPLAY", ":hewn-test");
    EnvSetting driver("SDL_VIDEODRIVER", "offscreen");
    auto r = test::runHewn("--seconds 1 --dev-keys --input " + (dir / "keys.jsonl").string() +
                           " --trace " + trace.string() + " --prefs " +
                           (dir / "blocker" / "prefs.json").string());
    if (r.out.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no offscreen window here";
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("the preferences could not be saved"), std::string::npos) << r.out;
    bool shown = false;
    for (const auto& e : test::readTrace(trace)) {
        if (!test::isEvent(e, "ui")) continue;
        for (const auto& label : e["labels"])
            shown = shown || label.value("text", "") == "Progress could not be saved";
    }
    EXPECT_TRUE(shown) << "no failed-save line in the window's labels";
}

}  // namespace
}  // namespace hewn
