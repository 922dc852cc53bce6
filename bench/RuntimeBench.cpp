// Per-frame overhead of the component runtime: 2,000 objects and 5,000 components with empty ticks.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

namespace {

// Times whole engine frames over components whose callbacks do nothing, so what is left is the
// runtime's own cost. BM_RuntimeFrame builds the hierarchy, attaches the components and runs one
// untimed frame before it measures.
class Empty : public hewn::Component {
  public:
    void fixedUpdate() override {}
    void update() override {}
    void lateUpdate() override {}
};

void BM_RuntimeFrame(benchmark::State& state) {
    hewn::EngineConfig cfg;
    cfg.assets = HEWN_SOURCE_ASSETS;
    hewn::Engine engine(cfg, nullptr);
    const int objects = 2000, components = 5000;
    std::vector<hewn::GameObject*> objs;
    for (int i = 0; i < objects; ++i) {
        // Every fourth object is a root and the next three each hang from the one before: o4, then
        // o5 under o4, o6 under o5, o7 under o6.
        hewn::Transform* parent =
            (i % 4 == 0 || objs.empty()) ? nullptr : &objs.back()->transform();
        objs.push_back(&engine.scene().createObject("o" + std::to_string(i), parent));
    }
    // Going round the objects gives the first 1,000 three components and the rest two, 5,000 in
    // total.
    for (int i = 0; i < components; ++i)
        objs[static_cast<size_t>(i % objects)]->addComponent<Empty>();
    stepEngine(engine, 1.0 / 60);
    for (auto _ : state) stepEngine(engine, 1.0 / 60);
    state.counters["objects"] = objects;
    state.counters["components"] = static_cast<double>(engine.scene().componentCount());
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
