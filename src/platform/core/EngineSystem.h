// A facility that the game loop drives (physics, navigation, tweens, input, drawing, ...).
#pragma once

#include <cstdint>
#include <type_traits>

namespace hewn {

class Engine;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // After the dispatcher drains: input edges are latched here.
    virtual void beginFrame(Engine&) {}
    // After every physics tick of one step: step the simulation and report its contacts.
    virtual void physicsStep(Engine&, double /*dt*/) {}
    // After frame ticks, routines and delayed calls (tweens run here).
    virtual void afterRoutines(Engine&) {}
    // After late ticks and destruction.
    virtual void endFrame(Engine&) {}
    // Around a scene load: before the old objects go, after the new ones are created.
    virtual void sceneUnloading(Engine&) {}
    virtual void sceneLoaded(Engine&) {}
    // Lower runs first within a phase.
    virtual int order() const { return 0; }

    // The frame phases a system type declares again: the loop calls it in those only.
    enum Phases : uint8_t { kBegin = 1, kPhysicsStep = 2, kAfterRoutines = 4, kEnd = 8, kAll = 15 };
    template <class T>
    static constexpr uint8_t phasesOf();
};

// One only inherited still names EngineSystem's member; one that cannot be named from here
// (private, overloaded) counts as declared.
#define HEWN_DECLARES_PHASE(T, fn, ...)                                                    \
    [] {                                                                                   \
        if constexpr (requires { &T::fn; })                                                \
            return !std::is_same_v<decltype(&T::fn), void (EngineSystem::*)(__VA_ARGS__)>; \
        else                                                                               \
            return true;                                                                   \
    }()

template <class T>
constexpr uint8_t EngineSystem::phasesOf() {
    uint8_t m = 0;
    if (HEWN_DECLARES_PHASE(T, beginFrame, Engine&)) m |= kBegin;
    if (HEWN_DECLARES_PHASE(T, physicsStep, Engine&, double)) m |= kPhysicsStep;
    if (HEWN_DECLARES_PHASE(T, afterRoutines, Engine&)) m |= kAfterRoutines;
    if (HEWN_DECLARES_PHASE(T, endFrame, Engine&)) m |= kEnd;
    return m;
}
#undef HEWN_DECLARES_PHASE

}  // namespace hewn
