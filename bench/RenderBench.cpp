// Frame time of the renderer at 720 x 1280 offscreen, with shadows, for a level-sized scene of
// about 2,000 boxes, beside the same-frame baseline (the frame's meshes, shadow casters and UI
// quads drawn again with none of the renderer's per-frame work; aim: the renderer within 2x of
// it) and a bare one that draws the boxes in one instanced draw with no shadows. Run with
// LP_NUM_THREADS=1 for the single-thread figure on llvmpipe.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawBaseline.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

using namespace hewn;

namespace {

constexpr int kW = 720, kH = 1280;
constexpr int kBoxes = 2000;

struct DrawnLevel {
    std::vector<Mat4> models;
    std::vector<Color> colors;
};

// Boxes of a 50 x 50 level: stacks, walls and tiles of a few colours, seeded.
DrawnLevel makeLevel() {
    DrawnLevel l;
    Random rnd(42);
    const Color palette[] = {{0.62f, 0.42f, 0.25f, 1},
                             {0.95f, 0.93f, 0.88f, 1},
                             {0.3f, 0.65f, 0.3f, 1},
                             {0.9f, 0.55f, 0.2f, 1},
                             {0.55f, 0.6f, 0.7f, 1}};
    // The ground first: a flat box the size of the renderer's ground plane.
    l.models.push_back(Mat4::trs({0, -0.005f, 0}, {}, {60, 0.01f, 60}));
    l.colors.push_back({0.45f, 0.72f, 0.36f, 1});
    for (int i = 0; i < kBoxes; ++i) {
        float h = rnd.range(0.3f, 2.5f);
        Vec3 size{rnd.range(0.4f, 1.6f), h, rnd.range(0.4f, 1.6f)};
        Vec3 pos{rnd.range(-25.0f, 25.0f), h / 2, rnd.range(-25.0f, 25.0f)};
        l.models.push_back(Mat4::trs(pos, Quat::euler({0, rnd.range(0.0f, 90.0f), 0}), size));
        l.colors.push_back(palette[i % 5]);
    }
    return l;
}

const Vec3 kCameraPos{0, 42, -40};
const Vec3 kCameraEuler{48, 0, 0};
const Vec3 kSunEuler{50, 30, 0};

std::unique_ptr<Engine> makeScene(const DrawnLevel& level) {
    EngineConfig cfg;
    cfg.assets = HEWN_SOURCE_ASSETS;
    auto e = std::make_unique<Engine>(cfg, std::make_shared<ComponentRegistry>());
    GameObject& cam = e->scene().createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition(kCameraPos);
    cam.transform().setEulerAngles(kCameraEuler);
    GameObject& sun = e->scene().createObject("Sun");
    sun.addComponent<Light>().shadowDistance = 100;  // the whole level casts and receives
    sun.transform().setEulerAngles(kSunEuler);
    GameObject& ground = e->scene().createObject("Ground");
    ground.transform().setLocalScale({60, 1, 60});
    auto& gr = ground.addComponent<MeshRenderer>();
    gr.mesh = "plane";
    auto grass = std::make_shared<Material>("Grass");
    grass->setColor({0.45f, 0.72f, 0.36f, 1});
    gr.setSharedMaterial(grass);
    gr.castShadows = false;  // as level grounds are set up: they take shadows, they throw none
    // One shared material per colour, as level content shares them.
    std::map<std::tuple<float, float, float>, MaterialPtr> mats;
    for (size_t i = 1; i < level.models.size(); ++i) {
        GameObject& o = e->scene().createObject("Box");
        Vec3 pos{level.models[i].m[12], level.models[i].m[13], level.models[i].m[14]};
        o.transform().setPosition(pos);
        Vec3 cx{level.models[i].m[0], level.models[i].m[1], level.models[i].m[2]};
        Vec3 cz{level.models[i].m[8], level.models[i].m[9], level.models[i].m[10]};
        Vec3 cy{level.models[i].m[4], level.models[i].m[5], level.models[i].m[6]};
        o.transform().setRotation(Quat::lookRotation(cz.normalized(), cy.normalized()));
        o.transform().setLocalScale({cx.length(), cy.length(), cz.length()});
        auto& r = o.addComponent<MeshRenderer>();
        const Color& c = level.colors[i];
        MaterialPtr& m = mats[{c.r, c.g, c.b}];
        if (!m) {
            m = std::make_shared<Material>("Box");
            m->setColor(c);
        }
        r.setSharedMaterial(m);
    }
    return e;
}

// The defaults pick by the GL (on llvmpipe: no multisampling, a 1024 shadow map); full asks
// for what a GPU gets (4 samples, a 2048 map).
RenderOptions settings(bool full) {
    RenderOptions opt;
    if (full) {
        opt.msaaSamples = 4;
        opt.shadowMapSize = 2048;
    }
    return opt;
}

void rendererFrame(benchmark::State& state, bool full) {
    DrawnLevel level = makeLevel();
    auto engine = makeScene(level);
    RenderOptions opt = settings(full);
    auto renderer = createOffscreenRenderer(*engine, kW, kH, opt);
    if (!renderer) {
        state.SkipWithError("no EGL offscreen context");
        return;
    }
    renderer->drawFrame();  // uploads meshes once
    renderer->finish();
    for (auto _ : state) {
        renderer->drawFrame();
        renderer->finish();
    }
    RenderStats s = renderer->stats();
    state.counters["items"] = s.drawnItems;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["shadowCasters"] = s.shadowCasters;
    state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
}

void BM_RendererShadowsDefault(benchmark::State& state) {
    rendererFrame(state, false);
}
void BM_RendererShadowsFull(benchmark::State& state) {
    rendererFrame(state, true);
}

void BM_BaselineOneInstancedDraw(benchmark::State& state) {
    DrawnLevel level = makeLevel();
    std::string error;
    auto base = createDrawBaseline(kW, kH, error);
    if (!base) {
        state.SkipWithError(error.c_str());
        return;
    }
    base->setBoxes(level.models, level.colors);
    float aspect = static_cast<float>(kW) / kH;
    Mat4 vp = perspectiveMatrix(60, aspect, 0.3f, 1000) *
              viewMatrix(kCameraPos, Quat::euler(kCameraEuler));
    base->setViewProjection(vp, Quat::euler(kSunEuler) * Vec3::forward());
    base->drawFrame();
    for (auto _ : state) base->drawFrame();
    state.counters["items"] = kBoxes + 1;
    state.counters["drawCalls"] = 1;
}

// The renderer and the same-frame baseline in turn, frame by frame, so that a busy machine slows
// them alike; reports each one's median frame time and their ratio.
void BM_RendererAgainstBaseline(benchmark::State& state) {
    DrawnLevel level = makeLevel();
    auto engine = makeScene(level);
    RenderOptions opt = settings(state.range(0) == 0);
    auto renderer = createOffscreenRenderer(*engine, kW, kH, opt);
    if (!renderer) {
        state.SkipWithError("no EGL offscreen context");
        return;
    }
    renderer->drawFrame();  // uploads meshes once
    renderer->finish();
    std::string error;
    auto base = createFrameBaseline(*renderer, error);
    if (!base) {
        state.SkipWithError(error.c_str());
        return;
    }
    base->drawFrame();
    using Clock = std::chrono::steady_clock;
    std::vector<double> r, b;
    for (auto _ : state) {
        auto t0 = Clock::now();
        renderer->drawFrame();
        renderer->finish();
        auto t1 = Clock::now();
        base->drawFrame();
        auto t2 = Clock::now();
        r.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double rm = median(r), bm = median(b);
    state.counters["renderer_ms"] = rm;
    state.counters["baseline_ms"] = bm;
    state.counters["ratio"] = bm > 0 ? rm / bm : 0;
}

}  // namespace

// Argument 1: lean settings, 0: full.
BENCHMARK(BM_RendererAgainstBaseline)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_RendererShadowsDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RendererShadowsFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineOneInstancedDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
