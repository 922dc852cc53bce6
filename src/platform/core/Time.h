// Game clocks: scaled time, real time, time since the scene loaded, and the frame's step.
#pragma once

#include <cstdint>

namespace hewn {

struct Time {
    double time = 0;               // scaled game seconds since start
    double unscaledTime = 0;       // real seconds since start
    double sceneStartTime = 0;     // `time` when the current scene loaded
    double deltaTime = 0;          // scaled length of this frame
    double unscaledDeltaTime = 0;  // real length of this frame
    double fixedDeltaTime = 0.02;  // physics step length
    double timeScale = 1;
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    // Game time past the last physics step, in steps (0 to 1): where drawing shows what the
    // steps move, between the pose before the last step and the one after it.
    double stepAlpha = 1;

    double timeSinceLevelLoad() const { return time - sceneStartTime; }
    // During a physics tick deltaTime reads the fixed step.
    double frameStep() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

// Tolerance for "has this moment come": sums of 1/60 never land exactly on whole seconds.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace hewn
