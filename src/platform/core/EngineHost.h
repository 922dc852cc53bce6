// What only the executable, tools and tests do with an engine: add facilities, set up the
// preference store, the screen and developer keys, attach a profiler, load a scene at once.
// Game code cannot include this header: it reaches the engine through Engine's own calls.
#pragma once
#ifdef HEWN_GAME_LAYER  // set by the build for the game's library
#error "platform/core/EngineHost.h is for the app, tools and tests, not game code"
#endif

#include <memory>
#include <string>

#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"

namespace hewn {

class EngineHost {
  public:
    explicit EngineHost(Engine& engine) : e_(engine) {}

    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        return e_.addSystem(std::move(system));
    }
    void setPrefs(std::unique_ptr<Prefs> prefs) { e_.setPrefs(std::move(prefs)); }
    void loadSceneNow(const std::string& name) { e_.loadSceneNow(name); }
    void instantiateScene(const Prototype& scene) { e_.instantiateScene(scene); }
    void setScreen(int w, int h, float dpi) { e_.setScreen(w, h, dpi); }
    void setDevKeys(bool on) { e_.setDevKeys(on); }
    void setProfiler(FrameProfiler* profiler) { e_.setProfiler(profiler); }

  private:
    Engine& e_;
};

}  // namespace hewn
