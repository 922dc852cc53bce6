// A machine whose sound cannot open (no card, a damaged ALSA configuration) starts the game with
// one line about it at most: none of the sound libraries' own noise, also from their late threads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/EnvFor.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::EnvFor;

TEST(Window, WithoutSoundTheStartPrintsNoAudioLibraryNoise) {
    hewn::test::TempDir dir;
    dir.write("alsa.conf", "pcm.broken {\n");  // ALSA complains of this on every read
    struct Case {
        const char* what;
        const char* driver;  // null: every driver SDL tries in turn
    };
    const Case cases[] = {{"ALSA with a damaged configuration", "alsa"},
                          {"every driver SDL tries", nullptr}};
    EnvFor display("DISPLAY", ":hewn-test");
    EnvFor video("SDL_VIDEODRIVER", "offscreen");
    EnvFor alsaConfig("ALSA_CONFIG_PATH", (dir.path / "alsa.conf").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvFor audio("SDL_AUDIODRIVER", c.driver);
        // A few starts: the device watcher's late reading races the start.
        for (int run = 0; run < 3; ++run) {
            auto r =
                hewn::test::runHewn("--seconds 0.3 --prefs " + (dir.path / "prefs.json").string());
            if (r.out.find("cannot open a window") != std::string::npos)
                GTEST_SKIP() << "no offscreen window here";
            EXPECT_EQ(r.status, 0) << r.out;
            int lines = 0;
            std::istringstream in(r.out);
            for (std::string line; std::getline(in, line);) {
                ++lines;
                EXPECT_EQ(line.find("ALSA"), std::string::npos) << line;
            }
            EXPECT_LE(lines, 1) << r.out;
        }
    }
}

}  // namespace
