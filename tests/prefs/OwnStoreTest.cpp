// Headless and bot runs play on a temporary store of their own: the player's progress is left
// as it was, and nothing of the run's store is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/content/Prefs.h"
#include "prefs/TempDir.h"
#include "support/EnvFor.h"
#include "support/HewnRun.h"

namespace hewn {
namespace {

namespace fs = std::filesystem;
using test::EnvFor;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PrefsOwnStore, HeadlessAndBotRunsLeaveThePlayersStoreAlone) {
    struct Case {
        const char* name;
        const char* args;
        bool window;
    };
    const Case cases[] = {
        {"headless", "--headless", false},
        {"bot in a window", "--autoplay", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::path playerStore = dir / "data" / "hewn" / "prefs.json";
        {
            Prefs seed(playerStore);
            seed.setInt("level", 3);
            seed.setInt("price", 250);
            ASSERT_TRUE(seed.flush());
        }
        const std::string before = contentsOf(playerStore);
        fs::create_directories(dir / "tmp");
        // The developer key F erases the store and grants coins: a run that used the player's
        // store would change it.
        std::ofstream(dir / "keys.jsonl")
            << "{\"t\":0.3,\"do\":\"key\",\"key\":\"F\",\"action\":\"down\"}\n";
        EnvFor xdg("XDG_DATA_HOME", (dir / "data").string());
        EnvFor tmp("TMPDIR", (dir / "tmp").string());
        EnvFor display("DISPLAY", c.window ? ":hewn-test" : "");
        EnvFor driver("SDL_VIDEODRIVER", "offscreen");
        auto r = test::runHewn(std::string(c.args) + " --seconds 1 --dev-keys --input " +
                               (dir / "keys.jsonl").string());
        if (c.window && r.out.find("cannot open a window") != std::string::npos) continue;
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(contentsOf(playerStore), before);
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the run's own store was left behind";
    }
}

}  // namespace
}  // namespace hewn
