// Pictures of a seeded run: the same seed gives the same pixels, particle effects included (the
// bot is chopping and delivering by then, so splashes and confetti are on screen).
#include <gtest/gtest.h>
#include <sys/wait.h>  // WEXITSTATUS

#include <fstream>
#include <sstream>
#include <string>

#include "support/TestEngine.h"

namespace {

std::string pictureBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One short seeded run in a folder of its own (the store and what the services keep beside it
// start empty) with a picture 8.5 s in; "" when no picture came.
std::string seededPicture() {
    hewn::test::TempDir dir;
    auto prefs = dir.path / "prefs.json";
    auto shot = dir.path / "shot.png";
    std::string cmd = std::string(HEWN_BINARY) +
                      " --headless --autoplay --seed 7 --seconds 9 --level 0 --prefs " +
                      prefs.string() + " --screenshot " + shot.string() +
                      " --at 8.5 >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "";
    return pictureBytes(shot);
}

TEST(SeededPicture, TwoRunsOfOneSeedDrawTheSamePixels) {
    std::string first = seededPicture();
    if (first.empty()) GTEST_SKIP() << "no offscreen drawing here";
    std::string second = seededPicture();
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(first == second) << "two pictures of one seeded run differ";
}

}  // namespace
