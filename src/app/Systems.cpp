// Facility wiring and the main loops: the host's part of a run.
#include "app/Systems.h"

#include <algorithm>
#include <chrono>  // real frame times in a window
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/FpsOverlay.h"
#include "app/SaveWarning.h"
#include "harness/Harness.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSetup.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"  // a window writes the input file's pictures itself
#include "platform/input/InputSetup.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/render/RenderSetup.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/sdk/Services.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"

namespace hewn::app {

namespace {
// SIGINT, SIGTERM or SIGHUP: the loop ends the run the normal way, so the trace and the store
// are written out.
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int sig) {
    stopSignal = sig;
}

bool stopRequested(Engine& engine) {
    if (stopSignal != 0 && !engine.quitRequested()) {
        std::fprintf(stderr, "hewn: stopped by signal %d\n", static_cast<int>(stopSignal));
        engine.requestQuit(128 + stopSignal);
    }
    return engine.quitRequested();
}
}  // namespace

void chooseLanguage(Engine& engine, const Options& o) {
    Strings& strings = addStrings(engine);
    const int stored = engine.hasPrefs() ? engine.prefs().getInt(Strings::kPrefKey, 0) : 0;
    std::string warning;
    const std::string code =
        Strings::pick(strings.languages(), o.lang, stored, std::getenv("LC_ALL"),
                      std::getenv("LC_MESSAGES"), std::getenv("LANG"), warning);
    if (!warning.empty()) std::fprintf(stderr, "hewn: %s\n", warning.c_str());
    strings.choose(code);
}

RunMode chooseMode(const Options& o) {
    if (o.headless) return RunMode::Headless;
#ifdef __EMSCRIPTEN__
    // In a browser the page's canvas is the display (web/index.html says so); Node has none.
    if (const char* page = std::getenv("HEWN_WEB_PAGE"); page && *page) return RunMode::Window;
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!w || !*w)) {
        std::fprintf(stderr, "hewn: no display found, running headless\n");
        return RunMode::Headless;
    }
    // Only the displays named: SDL would otherwise fall back to an offscreen window that nobody
    // sees. A driver the player chose wins.
    std::string drivers = x && *x ? "x11" : "";
    if (w && *w) drivers += drivers.empty() ? "wayland" : ",wayland";
    ::setenv("SDL_VIDEODRIVER", drivers.c_str(), 0);
    return RunMode::Window;
}

void addSystems(Engine& engine, const Options& o, RunMode mode) {
    addInput(engine);
    addPhysics(engine);
    addNavigation(engine);
    addAnimation(engine);
    addTweens(engine);
    addUi(engine);
    chooseLanguage(engine, o);
    addHaptics(engine);
    addAudio(engine, {mode == RunMode::Window});  // headless runs open no device
    // A paused game is silent.
    engine.watchPause([&engine](bool paused) {
        if (Audio* audio = engine.system<Audio>()) audio->setPaused(paused);
    });
    addRenderSystems(engine);
    ServicesOptions services;
    services.window = mode == RunMode::Window;
    services.closePressed = o.autoplay;  // the bot taps Close, as a person would
    addServices(engine, services);
    HarnessOptions harness{.input = o.input,
                           .autoplay = o.autoplay,
                           .player = o.player,
                           .device = o.device,
                           .matches = o.matches.value_or(0)};
    // A headless run with no limit plays one match.
    if (mode == RunMode::Headless && !o.seconds && !o.matches) harness.matches = 1;
    addHarness(engine, harness);
}

std::string firstBuildScene(Engine& engine) {
    return engine.sceneCount() > 0 ? engine.buildScenes().front() : std::string("scenes/Empty");
}

namespace {

int runHeadless(Engine& engine, const Options& o) {
    const double dt = 1.0 / 60.0;
    // A safety net for runs that wait on a match that never ends (no bot, no input): an hour
    // of game time for each match asked for.
    const double cap = o.seconds ? *o.seconds : 3600.0 * std::max(1, o.matches.value_or(1));
    bool shot = false;
    // Real time (of fixed frames): a paused game still comes to the end of its run.
    while (!stopRequested(engine) && engine.time().unscaledTime + kTimeEpsilon < cap) {
        stepEngine(engine, dt);
        if (!o.screenshot.empty() && !shot && engine.time().time + kTimeEpsilon >= o.screenshotAt) {
            if (!takeScreenshot(engine, o.screenshot)) noteScreenshotFailed();
            shot = true;
        }
    }
    if (!o.screenshot.empty() && !shot) {
        std::fprintf(
            stderr,
            "hewn: screenshot '%s' not written: the run ended at %.2f s, before --at %.2f s\n",
            o.screenshot.c_str(), engine.time().time, o.screenshotAt);
        noteScreenshotFailed();
    }
    if (!o.seconds && !engine.quitRequested()) {
        // The matches asked for never finished: not a success.
        std::fprintf(
            stderr, "hewn: stopped after %.0f s of game time without finishing the matches\n", cap);
        engine.requestQuit(1);
    }
    return 0;
}

int runWindow(Engine& engine, const Options& o, Window& window) {
    if (auto* script = engine.system<InputScript>())
        script->onScreenshot = [&window](const std::string& f) {
            if (!window.renderer().writeScreenshot(f)) noteScreenshotFailed();
        };
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<FpsOverlay> fps;
    if (o.fps) fps = std::make_unique<FpsOverlay>(engine);
    SaveWarning saveWarning(engine);
    auto last = Clock::now();
    bool shot = false;
    while (window.pumpEvents() && !stopRequested(engine)) {
        auto now = Clock::now();
        // A long stall (a dragged window) must not turn into a burst of physics steps.
        const double interval = std::chrono::duration<double>(now - last).count();
        double dt = std::min(interval, 0.1);
        last = now;
        stepEngine(engine, dt);
        saveWarning.frame();
        if (!o.screenshot.empty() && !shot && engine.time().time + kTimeEpsilon >= o.screenshotAt) {
            if (!window.renderer().writeScreenshot(o.screenshot)) noteScreenshotFailed();
            shot = true;
        }
        if (o.seconds && engine.time().unscaledTime + kTimeEpsilon >= *o.seconds) break;
        window.present();
        // The real interval: below 10 fps the game steps slower than the clock, and the
        // overlay must say so rather than show the capped step.
        if (fps) fps->frame(interval, std::chrono::duration<double>(Clock::now() - now).count());
    }
    if (!o.screenshot.empty() && !shot) {
        std::fprintf(
            stderr,
            "hewn: screenshot '%s' not written: the window closed at %.2f s, before --at %.2f s\n",
            o.screenshot.c_str(), engine.time().time, o.screenshotAt);
        noteScreenshotFailed();
    }
    return 0;
}

}  // namespace

int runLoop(Engine& engine, const Options& o, RunMode mode) {
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &stop, nullptr);
    std::unique_ptr<Window> window;
    if (mode == RunMode::Window) {
        WindowOptions options;
        // The window keeps its size beside the preference file.
        if (engine.hasPrefs())
            options.sizeFile = engine.prefs().path().parent_path() / "window-size";
        window = createWindow(engine, options);
        // A display was named but does not take us: playing on unseen would help nobody.
        if (!window) {
            std::fprintf(stderr,
                         "hewn: cannot open a window on the display (see above); use --headless to "
                         "run without one\n");
            engine.requestQuit(1);
        }
    }
    if (window)
        runWindow(engine, o, *window);
    else if (mode == RunMode::Headless)
        runHeadless(engine, o);
    int code = engine.quitCode();
    code = harnessExitCode(engine, code);
    // Progress that could not be kept fails the run, in a window too (where the player was shown
    // it while the saves kept being retried).
    if (engine.hasPrefs() && !engine.prefs().flush()) {
        std::fprintf(stderr, "hewn: the preferences could not be saved to '%s'\n",
                     engine.prefs().path().c_str());
        if (code == 0) code = 1;
    }
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    engine.trace().event("exit", {{"code", code}});
    engine.trace().flush();
    return code;
}

}  // namespace hewn::app
