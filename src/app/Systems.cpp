// Facility wiring and the main loops.
#include "app/Systems.h"

#include <cstdio>
#include <cstdlib>

#include "platform/AnimatorSystem.h"
#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/InputScript.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Renderer.h"
#include "platform/Services.h"
#include "platform/Tweens.h"
#include "platform/UiSystem.h"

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
    (void)o;
}

std::string firstBuildScene(Engine& engine) {
    return engine.sceneCount() > 0 ? engine.buildScenes().front() : std::string("scenes/Empty");
}

namespace {
bool timeUp(const Engine& e, const Options& o) {
    return o.seconds && e.time().time + kTimeEpsilon >= *o.seconds;
}
}  // namespace

int runLoop(Engine& engine, const Options& o, RunMode mode) {
    (void)mode;
    const double dt = 1.0 / 60.0;
    while (!engine.quitRequested() && !timeUp(engine, o)) engine.step(dt);
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    engine.trace().event("exit", {{"code", engine.quitCode()}});
    engine.trace().flush();
    return engine.quitCode();
}

}  // namespace hewn::app
