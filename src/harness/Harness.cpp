// Wires the input file, the bot and the watchers into a run.
#include "harness/Harness.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "bot/Autoplay.h"
#include "harness/MatchWatcher.h"
#include "harness/UiTools.h"
#include "harness/WorldDump.h"
#include "harness/WorldWatcher.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/InputScript.h"
#include "platform/render/Renderer.h"

namespace hewn::app {

namespace {
// A screenshot that was asked for and not written makes the run fail.
bool screenshotFailed = false;
}  // namespace

void noteScreenshotFailed() {
    screenshotFailed = true;
}

void addHarness(Engine& engine, const HarnessOptions& options) {
    if (!options.input.empty()) {
        std::string err;
        auto script = InputScript::load(options.input, err);
        if (!script) throw std::runtime_error(err);
        auto& s = EngineHost(engine).addSystem(std::make_unique<InputScript>(std::move(*script)));
        s.onClick = [&engine](const std::string& path) { clickPath(engine, path); };
        s.onDump = [&engine](const std::string& what) {
            if (what == "world")
                dumpWorld(engine);
            else
                dumpUi(engine);
        };
        s.onScreenshot = [&engine](const std::string& file) {
            if (!takeScreenshot(engine, file)) noteScreenshotFailed();
        };
    }
    const BotDevice device = options.device == "keys"  ? BotDevice::Keys
                             : options.device == "pad" ? BotDevice::Pad
                                                       : BotDevice::Touch;
    EngineHost(engine)
        .addSystem(std::make_unique<Autoplay>(
            options.autoplay, playerModelNamed(options.player).value_or(PlayerModelKind::Bot)))
        .setDevice(device);
    EngineHost(engine)
        .addSystem(std::make_unique<MatchWatcher>(options.matches, options.autoplay, stdout))
        .setDevice(device);
    // The bot's matches are the long runs tests and tools watch: what the world does to the
    // characters, logs and trees must hold in every one.
    if (options.autoplay) EngineHost(engine).addSystem(std::make_unique<WorldWatcher>(stderr));
}

bool takeScreenshot(Engine& engine, const std::string& file) {
    if (auto* r = engine.system<Renderer>()) return r->writeScreenshot(file);
    // Headless runs make a GL context only when a picture is asked for. The picture keeps the
    // engine's screen, so input coordinates and the UI layout stay as they were.
    RenderOptions options;
    options.adoptScreen = false;
    auto r = createOffscreenRenderer(engine, engine.screenWidth() * 2 / 3,
                                     engine.screenHeight() * 2 / 3, options);
    if (!r) {
        engine.log().error("screenshot " + file + ": no offscreen drawing available");
        return false;
    }
    return r->writeScreenshot(file);
}

int harnessExitCode(Engine& engine, int code) {
    if (code == 0 && screenshotFailed) code = 1;
    if (auto* watcher = engine.system<WorldWatcher>(); watcher && watcher->faults() > 0) {
        std::fprintf(stderr, "hewn: the world watcher saw %d faults\n", watcher->faults());
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace hewn::app
