// Haptics: every pulse is traced by kind; a released device is not rumbled until initialised.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Haptics.h"
#include "platform/input/InputSetup.h"
#include "support/TestEngine.h"

using namespace hewn;

namespace {

// Sends pulses through a haptics device before, during and after a release, and checks three
// records of them: the sink, the counters and the trace file. The success pulse falls between
// release() and initialise(), so it is counted and traced but never reaches the sink. The second
// test switches vibration off and on again and watches the sink alone.
TEST(Haptics, EveryPulseGoesToTheTraceAndTheSinkWhileInitialised) {
    test::TempDir dir;
    auto e = test::makeEngine();
    ASSERT_TRUE(e->trace().open((dir.path / "trace.jsonl").string()));
    Haptics& h = addHaptics(*e);
    std::vector<HapticKind> felt;
    h.setRumbleSink([&](HapticKind k, const Haptics::Pulse& p) {
        EXPECT_GT(p.strength, 0);
        EXPECT_GT(p.milliseconds, 0);
        felt.push_back(k);
    });
    h.medium();
    h.heavy();
    h.release();  // a full-screen ad is up
    h.success();
    h.initialise();
    h.failure();
    // Closed before the file is read back, so that all written lines are in it.
    e->trace().close();

    EXPECT_EQ(felt, (std::vector<HapticKind>{HapticKind::Medium, HapticKind::Heavy,
                                             HapticKind::Failure}));
    // The counters include the pulse the sink did not get.
    for (HapticKind k :
         {HapticKind::Medium, HapticKind::Heavy, HapticKind::Success, HapticKind::Failure})
        EXPECT_EQ(h.count(k), 1) << hapticName(k);
    std::ifstream in(dir.path / "trace.jsonl");
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"ev\":\"haptic\"") == std::string::npos) continue;
        size_t at = line.find("\"kind\":\"");
        ASSERT_NE(at, std::string::npos) << line;
        // The marker is 8 characters long, so the name starts at + 8 and runs to the next quote:
        // "kind":"heavy" yields heavy.
        kinds.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"medium", "heavy", "success", "failure"}));
}

// Pulses given while switched off are dropped, not saved up: after switching on, one more pulse
// makes the count 1, not 3.
TEST(Haptics, WithVibrationOffNothingRumbles) {
    auto e = test::makeEngine();
    Haptics& h = addHaptics(*e);
    int felt = 0;
    h.setRumbleSink([&](HapticKind, const Haptics::Pulse&) { ++felt; });
    h.setEnabled(false);  // the player's Vibration switch
    h.heavy();
    h.failure();
    EXPECT_EQ(felt, 0);
    h.setEnabled(true);
    h.heavy();
    EXPECT_EQ(felt, 1);
}

}  // namespace
