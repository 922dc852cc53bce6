// The run modes of hewn. Everything but option parsing and the loop lives in the platform and
// the game.
#include "app/App.h"

#include <unistd.h>  // readlink for the installed assets folder

#include <cstdio>
#include <memory>

#include "app/StartFault.h"
#include "app/Systems.h"
#include "app/bench/Bench.h"
#include "game/GameComponents.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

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
    if (o.command == "validate") return validateAssets(assets);
    if (o.command == "bench") return runBench(o, assets);

    EngineConfig cfg;
    cfg.assets = assets;
    cfg.seed = o.seed;
    auto engine = std::make_unique<Engine>(cfg, makeRegistry());
    EngineHost(*engine).setDevKeys(o.devKeys);
    if (!o.trace.empty() && !engine->trace().open(o.trace)) {
        std::fprintf(stderr, "hewn: cannot write trace file '%s'\n", o.trace.c_str());
        return 2;
    }
    fs::path prefsPath = o.prefs.empty() ? Prefs::defaultPath() : fs::path(o.prefs);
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

    RunMode mode = chooseMode(o);
    addSystems(*engine, o, mode);
    if (mode == RunMode::Headless)
        EngineHost(*engine).addSystem(std::make_unique<StartFaultExit>());

    std::string scene = startScene(o, *engine);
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
