// The game loop and everything it owns: clocks, the scene, routines, facilities and data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/StepMotion.h"
#include "platform/core/Time.h"
#include "platform/debug/Log.h"
#include "platform/debug/Trace.h"

namespace hewn {

class Prefs;
class FrameProfiler;

struct EngineConfig {
    std::filesystem::path assets;
    std::filesystem::path assetsOverlay;  // read before assets: a few files laid over them
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 401;
};

// Screen pixels at each edge that the UI keeps clear of (a phone's notch, rounded corners, the
// home indicator): the screen's own edges are still drawn to, the controls stay inside.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

struct Pose {
    Vec3 position;
    Quat rotation;
};

class Engine {
  public:
    Engine(EngineConfig config, std::shared_ptr<ComponentRegistry> registry);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // What the physics steps moved, for drawing between the last two steps (time().stepAlpha).
    StepMotion& stepMotion() { return stepMotion_; }
    const StepMotion& stepMotion() const { return stepMotion_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Dispatcher& dispatcher() { return dispatcher_; }
    Resources& resources() { return resources_; }
    RoutineScheduler& routines() { return routines_; }
    const ComponentRegistry& registry() const { return *registry_; }

    Prefs& prefs();
    bool hasPrefs() const { return prefs_ != nullptr; }

    // Facilities, found by type.
    template <class T>
    T* system() const {
        auto it = systemCache_.find(&typeid(T));
        if (it != systemCache_.end()) return static_cast<T*>(it->second);
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                systemCache_[&typeid(T)] = t;
                return t;
            }
        return nullptr;
    }

    // Scenes: by name ("scenes/Game") or by build index (assets/build.json). The switch happens
    // at the end of the current frame; loadSceneNow switches at once (start-up, tests).
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    int sceneCount() const { return static_cast<int>(buildScenes_.size()); }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    int buildIndexOf(const std::string& name) const;
    bool sceneLoadPending() const { return pendingScene_.has_value(); }

    // Places a template in the scene; awake runs at once for active objects.
    GameObject& instantiate(const Prototype& t, Transform* parent = nullptr);
    GameObject& instantiate(const Prototype& t, Pose pose, Transform* parent = nullptr);

    // Screen, in pixels.
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    float dpi() const { return dpi_; }
    const ScreenInsets& safeInsets() const { return safeInsets_; }
    void setTargetFrameRate(int fps) { time_.targetFrameRate = fps; }

    // Developer keys (progress wipes, knock-downs, tree resets) act only when this is on.
    bool devKeys() const { return devKeys_; }

    // Set by a "quit" request (window close, tools); the app loop reads it.
    void requestQuit(int code = 0) {
        quitRequested_ = true;
        quitCode_ = code;
    }
    bool quitRequested() const { return quitRequested_; }
    int quitCode() const { return quitCode_; }

    // Pausing. While any cause holds, frames advance no game time and run no physics, ticks,
    // routines, delayed calls, tweens or animation; input, UI events, saving, scene loads and
    // drawing go on. A change takes effect at the end of the frame, so the frame after a
    // request still sees what was let go (a released pointer) before everything stops.
    // Loading a scene ends the player's pause: the new scene starts afresh.
    enum class PauseCause : uint8_t { Focus = 1, Player = 2 };
    void setPaused(PauseCause cause, bool on);
    // At once, between frames: a page hidden while it waits for its next frame may get none
    // until it is shown again, and must not play that frame on before stopping.
    void setPausedNow(PauseCause cause, bool on) {
        setPaused(cause, on);
        applyPause();
    }
    // The window or an input file: losing focus (or being minimised) pauses.
    void setFocused(bool focused) { setPaused(PauseCause::Focus, !focused); }
    bool paused() const { return pauseActive_ != 0; }
    bool pausedBy(PauseCause cause) const {
        return (pauseActive_ & static_cast<uint8_t>(cause)) != 0;
    }
    // Watchers run on the game loop: `changed` when paused() flips, `whilePaused` in every
    // paused frame after the input phase (a pause panel reads its keys there). Returns an id.
    int watchPause(std::function<void(bool paused)> changed,
                   std::function<void()> whilePaused = {});
    void unwatchPause(int id);

    // Per-phase frame timing for benchmarks; null (the default) costs one branch per phase.
    // The profiler must outlive the engine or be detached first.
    FrameProfiler* profiler() const { return profiler_; }

  private:
    // Set-up and the loop, which only the executable, tools and tests drive, through
    // EngineHost.h.
    friend class EngineHost;
    // One frame of dt real seconds, in the documented order. A frame is never re-entered:
    // stepping from inside one throws std::logic_error.
    void step(double dt);
    // Runs frames of dt until `seconds` of game time have passed.
    void run(double seconds, double dt);
    // The preference store is optional so that tests can run without one.
    void setPrefs(std::unique_ptr<Prefs> prefs);
    template <class T>
    T& addSystem(std::unique_ptr<T> s) {
        T& r = *s;
        // Known from the type only when it is the system's own (a backend behind its
        // interface may declare more).
        systemPhases_[&r] =
            typeid(r) == typeid(T) ? EngineSystem::phasesOf<T>() : uint8_t{EngineSystem::kAll};
        systems_.push_back(std::move(s));
        sortSystems();
        return r;
    }
    void loadSceneNow(const std::string& name);
    // Places a scene file's objects into the current scene (tests, tools).
    void instantiateScene(const Prototype& scene);
    void setScreen(int w, int h, float dpi) {
        screenW_ = w;
        screenH_ = h;
        dpi_ = dpi;
    }
    void setSafeInsets(ScreenInsets insets) { safeInsets_ = insets; }
    void setDevKeys(bool on) { devKeys_ = on; }
    void setProfiler(FrameProfiler* profiler);

  private:
    void sortSystems();
    void switchScene(const std::string& name);
    void loadBuildList();
    void stepGame();
    void applyPause();
    template <class F>
    void forEachWatcher(F&& f);

    EngineConfig config_;
    std::shared_ptr<ComponentRegistry> registry_;
    Time time_;
    StepMotion stepMotion_;  // before the scene: its bodies leave it as they go
    Random random_;
    Log log_;
    Trace trace_;
    Dispatcher dispatcher_;
    Resources resources_;
    RoutineScheduler routines_;
    std::unique_ptr<Prefs> prefs_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // By phase, in the systems' order: those whose type declares the phase.
    std::unordered_map<const EngineSystem*, uint8_t> systemPhases_;
    std::vector<EngineSystem*> beginSystems_, stepSystems_, afterRoutinesSystems_, endSystems_;
    // By the type's address, not its name: a type_index hashes the whole mangled name.
    mutable std::unordered_map<const std::type_info*, EngineSystem*> systemCache_;
    Scene scene_;
    std::vector<std::string> buildScenes_;
    std::optional<std::string> pendingScene_;
    double fixedAccumulator_ = 0;
    int screenW_, screenH_;
    float dpi_;
    ScreenInsets safeInsets_;
    bool devKeys_ = false;
    bool stepping_ = false;
    bool quitRequested_ = false;
    int quitCode_ = 0;
    FrameProfiler* profiler_ = nullptr;
    struct PauseWatcher {
        int id;
        std::function<void(bool)> changed;
        std::function<void()> whilePaused;
    };
    uint8_t pauseRequested_ = 0, pauseActive_ = 0;
    std::vector<PauseWatcher> pauseWatchers_;
    int nextWatcher_ = 1;
};

}  // namespace hewn
