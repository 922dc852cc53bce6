// The run modes of hewn. Everything but option parsing and the loop lives in the platform and
// the game.
#include "app/App.h"

#include <unistd.h>  // readlink for the installed assets folder

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/Options.h"
#include "app/StartFault.h"
#include "app/Systems.h"
#include "bench/Bench.h"
#include "game/GameComponents.h"
#include "platform/content/Prefs.h"
#include "platform/content/ScratchStore.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "validate/Validate.h"

namespace hewn::app {

namespace fs = std::filesystem;

fs::path findAssets(const Options& o) {
    if (!o.assets.empty()) return o.assets;
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        fs::path exe(std::string(buf, static_cast<size_t>(n)));
        fs::path installed = exe.parent_path().parent_path() / "share" / "hewn" / "assets";
        if (fs::is_directory(installed)) return installed;
    }
    return HEWN_SOURCE_ASSETS;
}

namespace {

#ifndef __EMSCRIPTEN__
bool displayNamed() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v) return true;
    return false;
}
#endif

std::shared_ptr<ComponentRegistry> makeRegistry() {
    auto reg = std::make_shared<ComponentRegistry>();
    registerAllComponents(*reg);
    return reg;
}

std::string startScene(const Options& o, Engine& engine) {
    if (!o.scene.empty()) return o.scene;
    (void)engine;
    return firstBuildScene(engine);
}

}  // namespace

int run(const Options& o) {
    fs::path assets = findAssets(o);
    if (!fs::is_directory(assets)) {
        std::fprintf(stderr, "hewn: assets folder '%s' not found\n", assets.c_str());
        return 2;
    }
    if (!o.assetsOverlay.empty() && !fs::is_directory(o.assetsOverlay)) {
        std::fprintf(stderr, "hewn: assets overlay folder '%s' not found\n",
                     o.assetsOverlay.c_str());
        return 2;
    }
    if (o.command == "validate") return validateAssets(AssetRoots(assets, o.assetsOverlay));
    if (o.command == "bench") return runBench(o, assets);

#ifndef __EMSCRIPTEN__
    // Without a display nobody could play: say so at once instead of running unseen.
    if (!o.headless && !displayNamed()) {
        std::fputs(noDisplayMessage(), stderr);
        return 1;
    }
#endif
    RunMode mode = chooseMode(o);
    // Tools, tests and the bot play on a store of their own unless one is named: a bot's win
    // must not move the player's level on.
    std::unique_ptr<ScratchStore> scratch;  // outlives the engine, which saves to the end
    fs::path prefsPath;
    if (!o.prefs.empty()) {
        prefsPath = o.prefs;
    } else if (mode == RunMode::Headless || o.autoplay) {
        try {
            scratch = std::make_unique<ScratchStore>();
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "hewn: %s\n", e.what());
            return 2;
        }
        prefsPath = scratch->file();
    } else {
        prefsPath = Prefs::defaultPath();
    }

    EngineConfig cfg;
    cfg.assets = assets;
    cfg.assetsOverlay = o.assetsOverlay;
    cfg.seed = o.seed;
    auto engine = std::make_unique<Engine>(cfg, makeRegistry());
    EngineHost(*engine).setDevKeys(o.devKeys);
    if (!o.trace.empty() && !engine->trace().open(o.trace)) {
        std::fprintf(stderr, "hewn: cannot write trace file '%s'\n", o.trace.c_str());
        return 2;
    }
    // A folder, FIFO or device is someone else's: refused, never moved aside or replaced.
    if (std::string why = Prefs::notAFile(prefsPath); !why.empty()) {
        std::fprintf(stderr, "hewn: preference file '%s' %s, not a regular file\n",
                     prefsPath.c_str(), why.c_str());
        return 2;
    }
    EngineHost(*engine).setPrefs(std::make_unique<Prefs>(prefsPath, &engine->log()));
    // --level N: the match manager plays level N whatever the store holds; a win still stores
    // the next one, as it always does.
    if (o.level) {
        std::string err =
            engine->resources().setOverride("Gamemanager", "levelno", std::to_string(*o.level));
        if (!err.empty()) {
            std::fprintf(stderr, "hewn: --level: %s\n", err.c_str());
            return 2;
        }
    }

    addSystems(*engine, o, mode);
    std::string scene = startScene(o, *engine);
    EngineHost(*engine).addSystem(std::make_unique<StartFaultExit>(
        mode == RunMode::Headless,
        startContentFault(*engine, engine->resources().roots(), scene, !o.scene.empty())));
    try {
        EngineHost(*engine).loadSceneNow(scene);
    } catch (const LoadError& e) {
        std::fprintf(stderr, "hewn: %s\n", e.what());
        return 2;
    }
    // In a window the trace is written out every frame: a crash keeps what came before.
    engine->trace().setFlushEachFrame(mode == RunMode::Window);
    std::string traceError;
    engine->trace().onFailure = [&traceError](const std::string& e) { traceError = e; };
    int code = runLoop(*engine, o, mode);
    // The trace closes with the engine, after the lines its teardown writes.
    engine.reset();
    // A trace cut short (a full disk) is no record of the run: the run fails.
    if (!traceError.empty()) {
        std::fprintf(stderr, "hewn: the trace could not be written to '%s' (%s)\n", o.trace.c_str(),
                     traceError.c_str());
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace hewn::app
