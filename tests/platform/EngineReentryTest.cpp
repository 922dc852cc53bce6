// Only the host steps the engine: a frame that steps it again is refused, and the engine goes
// on stepping afterwards.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/EngineHost.h"
#include "support/TestEngine.h"

namespace hewn {
namespace {

TEST(EngineReentry, AStepFromInsideAFrameIsRefused) {
    auto engine = test::makeEngine();
    std::string error;
    int inner = 0;
    engine->watchPause({}, [&] {
        ++inner;
        try {
            stepEngine(*engine, test::kFrame);
        } catch (const std::logic_error& e) {
            error = e.what();
        }
    });
    engine->setPaused(Engine::PauseCause::Player, true);
    test::frames(*engine, 3);
    EXPECT_GE(inner, 1);
    EXPECT_NE(error.find("called from inside a frame"), std::string::npos) << error;
    const auto framesBefore = engine->time().frameCount;
    engine->setPaused(Engine::PauseCause::Player, false);
    test::frames(*engine, 2);
    EXPECT_EQ(engine->time().frameCount, framesBefore + 2);
}

}  // namespace
}  // namespace hewn
