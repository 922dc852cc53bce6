// Navigation: building the mesh of a 60 x 60 level with 20 obstacles, and one crowd update with
// 6 and with 50 agents walking between random points.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Collider.h"

namespace {

using namespace hewn;

// Sets up a level once and times navigation work on it. The Level owns the engine, and its nav and
// surface pointers refer into that engine, so they hold only as long as the Level does. Its
// constructor places geometry but builds no mesh; BM_CrowdUpdate must therefore call buildNavMesh
// before it samples positions or sends agents anywhere.
struct Level {
    std::unique_ptr<Engine> engine;
    Navigation* nav = nullptr;
    NavMeshSurface* surface = nullptr;

    Level() {
        EngineConfig cfg;
        cfg.assets = HEWN_SOURCE_ASSETS;
        engine = std::make_unique<Engine>(cfg, nullptr);
        nav = &addNavigation(*engine);
        Scene& scene = engine->scene();
        GameObject& ground = scene.createObject("ground");
        // The box is 1 thick and centred at -0.5, which puts its top face at y = 0, the height the
        // random points use.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < 20; ++i) {
            GameObject& o = scene.createObject("obstacle");
            // Five columns 11 apart and four rows 12 apart: i = 7 is column 2, row 1, at x = -0.5,
            // z = -10.5.
            o.transform().setPosition({-22.5f + 11.0f * static_cast<float>(i % 5), 1,
                                       -22.5f + 12.0f * static_cast<float>(i / 5)});
            o.addComponent<BoxCollider>().size = {3, 2, 3};
        }
        surface = &scene.createObject("level").addComponent<NavMeshSurface>();
        surface->cellSize = 0.3f;
    }
};

void BM_NavMeshBuild60x60(benchmark::State& state) {
    Level level;
    for (auto _ : state) benchmark::DoNotOptimize(level.surface->buildNavMesh());
    state.counters["polygons"] = level.nav->polygonCount();
}
BENCHMARK(BM_NavMeshBuild60x60)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate(benchmark::State& state) {
    Level level;
    level.surface->buildNavMesh();
    // The fixed seed gives each run the same starts and targets, so timings can be compared.
    Random random(3);
    auto point = [&] {
        return Vec3{static_cast<float>(random.range(-28.0f, 28.0f)), 0,
                    static_cast<float>(random.range(-28.0f, 28.0f))};
    };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& o = level.engine->scene().createObject("agent");
        o.transform().setPosition(*level.nav->samplePosition(point(), 10));
        agents.push_back(&o.addComponent<NavMeshAgent>());
    }
    // Only idle agents get a new target; one still walking or waiting for a path keeps its own.
    auto retarget = [&] {
        for (NavMeshAgent* a : agents)
            if (!a->hasPath() && !a->pathPending()) a->setDestination(point());
    };
    // Fifty steps of 0.02 make one simulated second, run untimed so that the agents are already
    // under way.
    for (int i = 0; i < 50; ++i) {
        retarget();
        level.nav->physicsStep(*level.engine, 0.02);
    }
    for (auto _ : state) {
        // Choosing targets stays outside the clock; only the step below is measured.
        state.PauseTiming();
        retarget();
        state.ResumeTiming();
        level.nav->physicsStep(*level.engine, 0.02);
    }
    state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(BM_CrowdUpdate)->Arg(6)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
