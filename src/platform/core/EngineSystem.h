// A facility that the game loop drives (physics, navigation, tweens, input, drawing, ...).
#pragma once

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
};

}  // namespace hewn
