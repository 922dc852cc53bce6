// What only the executable, tools and tests do with an engine: step and run it, add
// facilities, set up the preference store, the screen and developer keys, attach a profiler,
// load a scene at once. Game code may not include this header (cmake/layers.txt): it reaches
// the engine through Engine's own calls.
#pragma once

#include <memory>
#include <string>

#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"

namespace hewn {

class EngineHost {
  public:
    explicit EngineHost(Engine& engine) : e_(engine) {}

    void step(double dt) { e_.step(dt); }
    void run(double seconds, double dt = 1.0 / 60.0) { e_.run(seconds, dt); }

    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        return e_.addSystem(std::move(system));
    }
    void setPrefs(std::unique_ptr<Prefs> prefs) { e_.setPrefs(std::move(prefs)); }
    void loadSceneNow(const std::string& name) { e_.loadSceneNow(name); }
    void instantiateScene(const Prototype& scene) { e_.instantiateScene(scene); }
    void setScreen(int w, int h, float dpi) { e_.setScreen(w, h, dpi); }
    void setSafeInsets(ScreenInsets insets) { e_.setSafeInsets(insets); }
    void setDevKeys(bool on) { e_.setDevKeys(on); }
    void setProfiler(FrameProfiler* profiler) { e_.setProfiler(profiler); }

  private:
    Engine& e_;
};

// One frame of dt real seconds (Engine::step).
inline void stepEngine(Engine& engine, double dt) {
    EngineHost(engine).step(dt);
}
// Frames of dt until `seconds` of game time have passed.
inline void runEngine(Engine& engine, double seconds, double dt = 1.0 / 60.0) {
    EngineHost(engine).run(seconds, dt);
}

}  // namespace hewn
