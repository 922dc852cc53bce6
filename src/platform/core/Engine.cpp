// The game loop: one frame in the documented order, scene switching and facility wiring.
#include "platform/core/Engine.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>  // the build list
#include <stdexcept>

#include "platform/content/JsonReader.h"
#include "platform/content/Prefs.h"
#include "platform/content/SceneLoader.h"
#include "platform/debug/FrameProfiler.h"

namespace hewn {

// Runs the game frame by frame. step advances the clocks, drains posted work and calls the begin
// systems, then hands over to stepGame or, when paused, to the pause watchers. setPaused and
// loadScene only record a request; the tail of step applies it, pause before scene, and the end
// systems run last. sortSystems keeps one list per phase, so the loop calls just the systems whose
// mask has that phase.
Engine::Engine(EngineConfig config, std::shared_ptr<ComponentRegistry> registry)
    : config_(std::move(config)),
      registry_(registry ? std::move(registry) : std::make_shared<ComponentRegistry>()),
      random_(config_.seed),
      resources_(AssetRoots(config_.assets, config_.assetsOverlay), *registry_),
      routines_(time_),
      scene_(*this),
      screenW_(config_.screenWidth),
      screenH_(config_.screenHeight),
      dpi_(config_.dpi) {
    log_.addSink([this](LogLevel level, const std::string& text) {
        if (!trace_.enabled()) return;
        trace_.setClock(time_.time, time_.frameCount);
        if (level == LogLevel::Info)
            trace_.event("log", {{"text", text}});
        else
            trace_.event(
                "log", {{"text", text}, {"level", level == LogLevel::Error ? "error" : "warning"}});
    });
    loadBuildList();
}

Engine::~Engine() {
    // Components go first, while the facilities they reach still exist.
    scene_.unloadAll();
    routines_.clear();
    // Flushed once the components are gone, so that a value set during their teardown is still
    // written. The trace closes after this because the store's hooks write to it.
    if (prefs_) prefs_->flush();
    trace_.close();
}

void Engine::loadBuildList() {
    std::error_code ec;
    auto path = resources_.roots().file("build.json");
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto doc = readJson(text);
    if (doc.is_discarded() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        log_.error(path.generic_string() + ": field 'scenes': expected a list of scene names");
        return;
    }
    // Entries that are not strings are skipped without leaving a gap, so later scenes move down:
    // ["A", 5, "B"] gives B build index 1.
    for (auto& s : doc["scenes"])
        if (s.is_string()) buildScenes_.push_back(s.get<std::string>());
}

void Engine::setPrefs(std::unique_ptr<Prefs> prefs) {
    prefs_ = std::move(prefs);
    if (!prefs_) return;
    prefs_->onSet = [this](const std::string& key, int32_t v) {
        trace_.setClock(time_.time, time_.frameCount);
        trace_.event("pref", {{"key", key}, {"value", v}});
    };
    prefs_->onClear = [this] {
        trace_.setClock(time_.time, time_.frameCount);
        trace_.event("pref_clear");
    };
}

Prefs& Engine::prefs() {
    if (!prefs_) throw std::logic_error("no preference store attached");
    return *prefs_;
}

void Engine::sortSystems() {
    // Stable, so systems of equal order keep the order they were added in: A(0), B(5), C(0)
    // becomes A, C, B.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](auto& a, auto& b) { return a->order() < b->order(); });
    // system<T>() caches the first match in list order, and a newly added system may now come
    // before the cached one.
    systemCache_.clear();
    beginSystems_.clear();
    stepSystems_.clear();
    afterRoutinesSystems_.clear();
    endSystems_.clear();
    for (auto& s : systems_) {
        // at() throws for a system without a mask, so addSystem must store the mask before it
        // sorts. A mask of 9 (kBegin | kEnd) puts the system in the first and last lists only.
        uint8_t phases = systemPhases_.at(s.get());
        if (phases & EngineSystem::kBegin) beginSystems_.push_back(s.get());
        if (phases & EngineSystem::kPhysicsStep) stepSystems_.push_back(s.get());
        if (phases & EngineSystem::kAfterRoutines) afterRoutinesSystems_.push_back(s.get());
        if (phases & EngineSystem::kEnd) endSystems_.push_back(s.get());
    }
}

void Engine::step(double dt) {
    if (stepping_)
        throw std::logic_error(
            "Engine::step: called from inside a frame; only the host steps the engine");
    stepping_ = true;
    // Clears the flag on every way out, exceptions included; otherwise one throwing frame would
    // make each later step throw as re-entered.
    struct FrameEnd {
        bool& stepping;
        ~FrameEnd() { stepping = false; }
    } frameEnd{stepping_};
    if (profiler_) profiler_->beginFrame();
    // A paused frame keeps game time where it is; real time goes on.
    const bool frozen = paused();
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = frozen ? 0 : dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    trace_.setClock(time_.time, time_.frameCount);

    {
        ProfileScope p(profiler_, FrameCost::Other);
        dispatcher_.drain();
    }
    for (EngineSystem* s : beginSystems_) {
        ProfileScope p(profiler_,
                       profiler_ ? profiler_->costOf(*s, SystemPhase::Begin) : FrameCost::Input);
        s->beginFrame(*this);
    }
    // Uses the state read at the top of the frame, the one deltaTime was computed from, even if
    // drained work has since flipped paused() through setPausedNow.
    if (frozen) {
        forEachWatcher([](const PauseWatcher& w) {
            if (w.whilePaused) w.whilePaused();
        });
        // stepGame normally does this after the late ticks; a paused frame skips it, so objects
        // awaiting destruction would otherwise stay until the game resumes.
        scene_.destroyPending();
    } else {
        stepGame();
    }
    if (prefs_) {
        ProfileScope p(profiler_, FrameCost::Saving);
        prefs_->saveInBackground();  // the disk's syncs happen on the store's writer thread
    }
    applyPause();
    if (pendingScene_) {
        ProfileScope p(profiler_, FrameCost::SceneLoad);
        std::string name = *pendingScene_;
        // Cleared before the attempt: a load that fails while parsing never reaches the reset in
        // loadSceneNow and would be retried every frame. The name is copied first because the
        // reset destroys the stored string.
        pendingScene_.reset();
        switchScene(name);
    }
    for (EngineSystem* s : endSystems_) {
        ProfileScope p(profiler_,
                       profiler_ ? profiler_->costOf(*s, SystemPhase::End) : FrameCost::Other);
        s->endFrame(*this);
    }
    if (profiler_) profiler_->endFrame();
}

void Engine::stepGame() {
    {
        ProfileScope p(profiler_, FrameCost::Ticks);
        scene_.flushStarts();
    }

    // Fixed steps catch up with game time; a long frame runs at most 8 of them.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    // With a step of 0.02 and 0.05 accumulated, two steps run, 0.01 remains and stepAlpha becomes
    // 0.5. The epsilon lets a sum that rounding left just short of a step count as whole; the
    // remainder can then dip below zero, which the clamp on stepAlpha absorbs.
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && steps < 8) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.inFixedStep = true;
        {
            ProfileScope p(profiler_, FrameCost::Ticks);
            scene_.flushStarts();
        }
        {
            ProfileScope p(profiler_, FrameCost::Physics);
            stepMotion_.beginStep();
        }
        {
            ProfileScope p(profiler_, FrameCost::Ticks);
            scene_.fixedTick();
        }
        for (EngineSystem* s : stepSystems_) {
            ProfileScope p(profiler_, profiler_ ? profiler_->costOf(*s, SystemPhase::PhysicsStep)
                                                : FrameCost::Physics);
            s->physicsStep(*this, time_.fixedDeltaTime);
        }
        {
            ProfileScope p(profiler_, FrameCost::Physics);
            stepMotion_.endStep();
        }
        time_.inFixedStep = false;
    }
    // Drops the backlog after a long frame so that catching up cannot fill the frames that follow.
    // With a step of 0.02 and 0.5 accumulated, eight steps use 0.16 and the remaining 0.34 is cut
    // to 0.02. Game time has still advanced in full.
    if (steps == 8) fixedAccumulator_ = std::min(fixedAccumulator_, time_.fixedDeltaTime);
    // How far game time has gone past the last step: drawing puts moving things that far
    // between the last two steps.
    time_.stepAlpha = time_.fixedDeltaTime > 0
                          ? std::clamp(fixedAccumulator_ / time_.fixedDeltaTime, 0.0, 1.0)
                          : 1.0;

    {
        ProfileScope p(profiler_, FrameCost::Ticks);
        scene_.flushStarts();
        scene_.frameTick();
    }
    {
        ProfileScope p(profiler_, FrameCost::Routines);
        routines_.run();
    }
    for (EngineSystem* s : afterRoutinesSystems_) {
        ProfileScope p(profiler_, profiler_ ? profiler_->costOf(*s, SystemPhase::AfterRoutines)
                                            : FrameCost::Routines);
        s->afterRoutines(*this);
    }
    {
        ProfileScope p(profiler_, FrameCost::Ticks);
        scene_.lateTick();
        scene_.destroyPending();
    }
}

void Engine::setPaused(PauseCause cause, bool on) {
    // Each cause is one bit, so causes overlap without counting: Focus and Player together give 3,
    // and clearing Player leaves 1, still paused.
    const auto bit = static_cast<uint8_t>(cause);
    pauseRequested_ = on ? static_cast<uint8_t>(pauseRequested_ | bit)
                         : static_cast<uint8_t>(pauseRequested_ & ~bit);
}

void Engine::applyPause() {
    if (pauseActive_ == pauseRequested_) return;
    const bool was = paused();
    pauseActive_ = pauseRequested_;
    // Going from two causes to one changes the mask but not paused(), so it is neither traced nor
    // reported to watchers.
    if (was == paused()) return;
    const bool now = paused();
    trace_.setClock(time_.time, time_.frameCount);
    trace_.event("pause", {{"on", now}});
    forEachWatcher([now](const PauseWatcher& w) {
        if (w.changed) w.changed(now);
    });
}

int Engine::watchPause(std::function<void(bool)> changed, std::function<void()> whilePaused) {
    // Ids only count up and are not reused, so an id held by a running forEachWatcher pass cannot
    // match a newer watcher.
    int id = nextWatcher_++;
    pauseWatchers_.push_back({id, std::move(changed), std::move(whilePaused)});
    return id;
}

void Engine::unwatchPause(int id) {
    std::erase_if(pauseWatchers_, [id](const PauseWatcher& w) { return w.id == id; });
}

// Calls the watchers registered on entry; one added during the pass waits for the next.
template <class F>
void Engine::forEachWatcher(F&& f) {
    // By id: a watcher may go (its component destroyed) while another one runs.
    std::vector<int> ids;
    for (const PauseWatcher& w : pauseWatchers_) ids.push_back(w.id);
    for (int id : ids) {
        auto it = std::find_if(pauseWatchers_.begin(), pauseWatchers_.end(),
                               [id](const PauseWatcher& w) { return w.id == id; });
        if (it == pauseWatchers_.end()) continue;
        PauseWatcher w = *it;  // a copy: the callback may change the list
        f(w);
    }
}

void Engine::setProfiler(FrameProfiler* profiler) {
    profiler_ = profiler;
    trace_.setProfiler(profiler);
    routines_.setProfiler(profiler);
}

// Counts game time, not frames: one second at dt 1/60 takes 60 frames at timeScale 1 and 120 at
// 0.5. While paused the end comes no nearer, so only resuming or a quit request ends the loop.
void Engine::run(double seconds, double dt) {
    double end = time_.time + seconds;
    while (time_.time + kTimeEpsilon < end && !quitRequested_) step(dt);
}

int Engine::buildIndexOf(const std::string& name) const {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    return it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
}

void Engine::loadScene(const std::string& name) {
    std::string why;
    // exists is asked only about a valid name, so an empty reason below means that the scene was
    // not found.
    if (!Resources::validName(name, &why) || !resources_.exists(name)) {
        log_.error("scene '" + name +
                   "' cannot be loaded: " + (why.empty() ? "no such scene" : why));
        return;
    }
    pendingScene_ = name;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log_.error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // The file is not checked here; if it cannot be loaded, switchScene logs the error at the end
    // of the frame.
    pendingScene_ = buildScenes_[static_cast<size_t>(buildIndex)];
}

void Engine::loadSceneNow(const std::string& name) {
    // Parse first: a bad file stops here, before the current scene is touched.
    TemplateRef proto = resources_.loadScene(name);
    // A direct load replaces a waiting request. One made after this point, say by an object waking
    // in the new scene, is kept for the end of a frame.
    pendingScene_.reset();
    setPaused(PauseCause::Player, false);
    applyPause();
    for (auto& s : systems_) s->sceneUnloading(*this);
    scene_.unloadAllButSurvivors();
    // Identity and start time are set before the objects are created, so code that runs on awake
    // already sees the new scene's.
    scene_.setIdentity(name, buildIndexOf(name));
    time_.sceneStartTime = time_.time;
    trace_.event("scene", {{"name", name}, {"index", buildIndexOf(name)}});
    SceneLoader::instantiateScene(*this, *proto);
    for (auto& s : systems_) s->sceneLoaded(*this);
}

void Engine::switchScene(const std::string& name) {
    // Only LoadError is absorbed, and one thrown by parsing leaves the current scene running.
    // Other exceptions leave through step.
    try {
        loadSceneNow(name);
    } catch (const LoadError& e) {
        log_.error(e.what());
    }
}

GameObject& Engine::instantiate(const Prototype& t, Transform* parent) {
    return SceneLoader::instantiate(*this, t, nullptr, parent);
}

GameObject& Engine::instantiate(const Prototype& t, Pose pose, Transform* parent) {
    return SceneLoader::instantiate(*this, t, &pose, parent);
}

// Adds to the current scene: nothing is unloaded, the identity stays and systems get no
// sceneLoaded call.
void Engine::instantiateScene(const Prototype& scene) {
    SceneLoader::instantiateScene(*this, scene);
}

}  // namespace hewn
