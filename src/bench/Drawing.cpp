// hewn bench, drawing: the renderer beside its baseline offscreen, and windowed frame times.
#include "bench/BenchKit.h"
#include "platform/core/EngineHost.h"

namespace hewn::app::bench {

// ---------------------------------------------------------------- drawing

// The game's frame on level 1 a few seconds into the match, drawn offscreen at 720 x 1280,
// beside the baseline drawing the same frame's meshes, shadow casters and UI quads with none of
// the renderer's per-frame work, in turn frame by frame so that a busy machine slows both alike.
DrawFigures measureDrawing(const fs::path& assets, const fs::path& work, uint64_t seed) {
    DrawFigures d;
    BenchRun run = makeRun(assets, work, seed, 0, false);
    Engine& e = *run.engine;
    loadGame(e);
    runEngine(e, 8.0, kFrame);
    auto renderer = createOffscreenRenderer(e, kDrawW, kDrawH);
    if (!renderer) {
        d.why = "no offscreen renderer (EGL)";
        return d;
    }
    renderer->drawFrame();
    renderer->finish();
    std::string error;
    auto base = createFrameBaseline(*renderer, error);
    if (!base) {
        d.why = error;
        return d;
    }
    RenderStats stats = renderer->stats();
    base->drawFrame();
    std::vector<double> r, b;
    for (int i = 0; i < kDrawFrames; ++i) {
        auto t0 = Clock::now();
        renderer->drawFrame();
        renderer->finish();
        r.push_back(secondsSince(t0) * 1e3);
        t0 = Clock::now();
        base->drawFrame();
        b.push_back(secondsSince(t0) * 1e3);
    }
    d.available = true;
    d.rendererMs = median(r);
    d.baselineMs = median(b);
    d.items = stats.drawnItems;
    d.casters = stats.shadowCasters;
    d.uiQuads = stats.uiQuads;
    return d;
}

// ---------------------------------------------------------------- windowed frames

// Level 1 from the start screen in a window, the bot playing: each frame's step and present,
// with vsync and the frame cap off so that the time is the frame's own work.
WindowFigures measureWindow(const fs::path& assets, const fs::path& work, uint64_t seed) {
    WindowFigures wf;
    if (!haveDisplay()) {
        wf.why = "no display (run under xvfb-run)";
        return wf;
    }
    BenchRun run = makeRun(assets, work, seed, 0, false);
    Engine& e = *run.engine;
    WindowOptions options;
    options.width = kDrawW;  // the figure's own size, whatever the display holds
    options.height = kDrawH;
    options.vsync = false;
    options.frameCap = 0;
    auto window = createWindow(e, options);
    if (!window) {
        wf.why = "no window on the display";
        return wf;
    }
    loadGame(e);
    std::vector<double> frames;
    double cpu0 = 0;
    for (int i = 0; i < kWindowFrames && window->pumpEvents(); ++i) {
        if (i == kWindowWarmup) cpu0 = processCpuSeconds();
        auto t0 = Clock::now();
        stepEngine(e, kFrame);
        // The game asks for 60 frames a second when its scene starts: the hold would be timed.
        e.setTargetFrameRate(0);
        window->present();
        if (i >= kWindowWarmup) frames.push_back(secondsSince(t0) * 1e3);
    }
    if (frames.empty()) {
        wf.why = "the window closed";
        return wf;
    }
    wf.available = true;
    wf.frames = static_cast<int>(frames.size());
    wf.frameMs = spreadOf(frames);
    wf.cpuMsPerFrame = (processCpuSeconds() - cpu0) * 1e3 / static_cast<double>(frames.size());
    wf.width = window->renderer().width();
    wf.height = window->renderer().height();
    return wf;
}

}  // namespace hewn::app::bench
