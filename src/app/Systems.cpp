// Facility wiring and the main loops.
#include "app/Systems.h"

#include <chrono>  // real frame times in a window
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/Autoplay.h"
#include "app/MatchWatcher.h"
#include "app/UiTools.h"
#include "app/WorldDump.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/Services.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSystem.h"
#include "platform/render/Window.h"

namespace hewn::app {

RunMode chooseMode(const Options& o) {
    if (o.headless) return RunMode::Headless;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!w || !*w)) {
        std::fprintf(stderr, "hewn: no display found, running headless\n");
        return RunMode::Headless;
    }
    return RunMode::Window;
}

void addSystems(Engine& engine, const Options& o, RunMode mode) {
    addInput(engine);
    addPhysics(engine);
    addNavigation(engine);
    addAnimation(engine);
    addTweens(engine);
    addUi(engine);
    addHaptics(engine);
    addRenderSystems(engine);
    ServicesOptions services;
    services.window = mode == RunMode::Window;
    addServices(engine, services);
    if (!o.input.empty()) {
        std::string err;
        auto script = InputScript::load(o.input, err);
        if (!script) throw std::runtime_error(err);
        auto& s = engine.addSystem(std::make_unique<InputScript>(std::move(*script)));
        s.onClick = [&engine](const std::string& path) { clickPath(engine, path); };
        s.onDump = [&engine](const std::string& what) {
            if (what == "world")
                dumpWorld(engine);
            else
                dumpUi(engine);
        };
        s.onScreenshot = [&engine](const std::string& file) { takeScreenshot(engine, file); };
    }
    engine.addSystem(std::make_unique<Autoplay>(o.autoplay));
    int matches = o.matches.value_or(0);
    // A headless run with no limit plays one match.
    if (mode == RunMode::Headless && !o.seconds && !o.matches) matches = 1;
    engine.addSystem(std::make_unique<MatchWatcher>(matches, o.autoplay, stdout));
}

std::string firstBuildScene(Engine& engine) {
    return engine.sceneCount() > 0 ? engine.buildScenes().front() : std::string("scenes/Empty");
}

void takeScreenshot(Engine& engine, const std::string& file) {
    if (auto* r = engine.system<Renderer>()) {
        r->writeScreenshot(file);
        return;
    }
    // Headless runs make a GL context only when a picture is asked for. The picture keeps the
    // engine's screen, so input coordinates and the UI layout stay as they were.
    RenderOptions options;
    options.adoptScreen = false;
    auto r = createOffscreenRenderer(engine, engine.screenWidth() * 2 / 3, engine.screenHeight() * 2 / 3, options);
    if (!r) {
        engine.log().error("screenshot " + file + ": no offscreen drawing available");
        return;
    }
    r->writeScreenshot(file);
}


namespace {

int runHeadless(Engine& engine, const Options& o) {
    const double dt = 1.0 / 60.0;
    // A safety net for runs that wait on a match that never ends (no bot, no input): an hour
    // of game time for each match asked for.
    const double cap = o.seconds ? *o.seconds : 3600.0 * std::max(1, o.matches.value_or(1));
    bool shot = false;
    while (!engine.quitRequested() && engine.time().time + kTimeEpsilon < cap) {
        engine.step(dt);
        if (!o.screenshot.empty() && !shot && engine.time().time + kTimeEpsilon >= o.screenshotAt) {
            takeScreenshot(engine, o.screenshot);
            shot = true;
        }
    }
    if (!o.seconds && !engine.quitRequested()) {
        // The matches asked for never finished: not a success.
        std::fprintf(stderr, "hewn: stopped after %.0f s of game time without finishing the matches\n", cap);
        engine.requestQuit(1);
    }
    return 0;
}

int runWindow(Engine& engine, const Options& o, Window& window) {
    if (auto* script = engine.system<InputScript>())
        script->onScreenshot = [&window](const std::string& f) { window.renderer().writeScreenshot(f); };
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool shot = false;
    while (window.pumpEvents() && !engine.quitRequested()) {
        auto now = Clock::now();
        // A long stall (a dragged window) must not turn into a burst of physics steps.
        double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        engine.step(dt);
        if (!o.screenshot.empty() && !shot && engine.time().time + kTimeEpsilon >= o.screenshotAt) {
            window.renderer().writeScreenshot(o.screenshot);
            shot = true;
        }
        if (o.seconds && engine.time().time + kTimeEpsilon >= *o.seconds) break;
        window.present();
    }
    return 0;
}

}  // namespace

int runLoop(Engine& engine, const Options& o, RunMode mode) {
    std::unique_ptr<Window> window;
    if (mode == RunMode::Window) {
        window = createWindow(engine);
        if (!window) std::fprintf(stderr, "hewn: no window could be opened, running headless\n");
    }
    if (window)
        runWindow(engine, o, *window);
    else
        runHeadless(engine, o);
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    engine.trace().event("exit", {{"code", engine.quitCode()}});
    engine.trace().flush();
    return engine.quitCode();
}

}  // namespace hewn::app
