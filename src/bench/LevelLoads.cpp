// hewn bench, level loads: parse, place and navigation mesh, each timed.
#include "bench/BenchKit.h"
#include "platform/core/EngineHost.h"

namespace hewn::app::bench {

// ---------------------------------------------------------------- level loads

// Parse: the level file read and checked into a prototype (cold cache). Place: the game scene
// loaded with it (the scene's own objects, the level's, every created callback). Navigation
// mesh: the first build from the placed level, as the match manager does at start.
LevelLoad measureLoad(const fs::path& assets, const fs::path& work, int level,
                      const std::string& name) {
    std::vector<double> parse, place, nav;
    LevelLoad out;
    out.name = name;
    for (int i = 0; i < kLoadRepeats; ++i) {
        BenchRun run = makeRun(assets, work, 1, level, false);
        Engine& e = *run.engine;
        e.resources().loadScene(firstBuildScene(e));
        auto t0 = Clock::now();
        e.resources().loadTemplate(name);
        parse.push_back(secondsSince(t0) * 1e3);
        t0 = Clock::now();
        loadGame(e);
        place.push_back(secondsSince(t0) * 1e3);
        // Before the first frame: the match manager's build at start would leave a kept mesh,
        // and a rebuild of an unchanged level only restarts the crowd.
        if (auto* surface = e.scene().findObjectOfType<NavMeshSurface>()) {
            t0 = Clock::now();
            surface->buildNavMesh();
            nav.push_back(secondsSince(t0) * 1e3);
        }
        stepEngine(e, kFrame);
        out.objects = e.scene().objects().size();
    }
    out.parseMs = median(parse);
    out.placeMs = median(place);
    out.navMs = median(nav);
    return out;
}

}  // namespace hewn::app::bench
