// An engine with the tween scheduler, stepped at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "support/TestEngine.h"

namespace hewn::test {

class TweenTest : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = makeEngine();
    Tweens& tweens = addTweens(*engine);

    GameObject& object(const char* name = "o") { return engine->scene().createObject(name); }
    // Whole frames covering `seconds`.
    void run(double seconds) { frames(*engine, static_cast<int>(std::lround(seconds * 60))); }
    void frame() { stepEngine(*engine, kFrame); }
};

}  // namespace hewn::test
