// hewn bench, matches: the speed of whole autoplay matches and the cost of each frame phase.
#include "bench/BenchKit.h"
#include "platform/core/EngineHost.h"

namespace hewn::app::bench {

// ---------------------------------------------------------------- matches

// Steps until the end panel is up (or `cap` game seconds), timing only the stepping.
MatchFigures playMatch(BenchRun& run, double cap) {
    Engine& e = *run.engine;
    MatchFigures m;
    // With no physics system the step and pair counts stay as a fresh MatchFigures has them.
    Physics* physics = e.system<Physics>();
    Physics::StepStats p0 = physics ? physics->stepStats() : Physics::StepStats{};
    // These counters may already have run on before the call, so the figures are differences from
    // their values here.
    double t0 = e.time().time;
    uint64_t f0 = e.time().frameCount;
    uint64_t a0 = allocationsOnThisThread();
    auto w0 = Clock::now();
    double c0 = threadCpuSeconds();
    // Without a watcher no end can be seen, and the loop runs to `cap` or a quit. The cap is
    // tested before a step, so the last step may pass it.
    while (!e.quitRequested() && (!run.watcher || run.watcher->finished() < 1) &&
           e.time().time - t0 < cap)
        stepEngine(e, kFrame);
    m.wallSeconds = secondsSince(w0);
    m.cpuSeconds = threadCpuSeconds() - c0;
    m.allocations = allocationsOnThisThread() - a0;
    m.gameSeconds = e.time().time - t0;
    m.frames = e.time().frameCount - f0;
    m.finished = run.watcher && run.watcher->finished() >= 1;
    if (physics) {
        Physics::StepStats p1 = physics->stepStats();
        m.physicsSteps = p1.steps - p0.steps;
        m.testedPairs = p1.testedPairs - p0.testedPairs;
    }
    return m;
}

// Plays one match with its physics recorded, then times the recording replayed without the rest of
// the game. `gameSeconds` is passed through to the result and does not limit the match, which has
// its own cap of 600.
AloneFigures measureAlone(const fs::path& assets, const fs::path& work, uint64_t seed, int level,
                          double gameSeconds) {
    AloneFigures a;
    BenchRun run = makeRun(assets, work, seed, level, true);
    Physics* physics = run.engine->system<Physics>();
    if (!physics) return a;
    // Recording starts before the load so that physics work done while the scene is set up is in
    // it too.
    physics->startRecording();
    loadGame(*run.engine);
    MatchFigures m = playMatch(run, 600);
    std::unique_ptr<PhysicsReplay> replay = physics->takeRecording();
    if (!replay) return a;
    a.available = true;
    a.gameSeconds = gameSeconds;
    a.steps = replay->steps();
    a.gamePairs = m.testedPairs;
    // The fastest replay is kept: other work on the machine can only add time.
    for (int rep = 0; rep < kMatchRepeats; ++rep) {
        double s = replay->run();
        if (rep == 0 || s < a.bulletSeconds) a.bulletSeconds = s;
    }
    a.bulletPairs = replay->testedPairs();
    return a;
}

// Turns seconds per frame into a spread in milliseconds for each phase and the whole frame. `v` is
// refilled completely before each use.
CostFigures costsOf(const std::vector<FrameProfiler::Frame>& frames) {
    CostFigures c;
    std::vector<double> v(frames.size());
    for (size_t k = 0; k < kFrameCostCount; ++k) {
        for (size_t i = 0; i < frames.size(); ++i) v[i] = frames[i].seconds[k] * 1e3;
        c.costs[k] = spreadOf(v);
    }
    for (size_t i = 0; i < frames.size(); ++i) v[i] = frames[i].total * 1e3;
    c.total = spreadOf(v);
    // Averages are used because they add up across phases, which percentiles do not. With a 4 ms
    // frame, 1 ms in these three phases and 1 ms of bot, the loop share is 3/4, and 2/3 without
    // the bot.
    double engines = c.costs[static_cast<size_t>(FrameCost::Physics)].avg +
                     c.costs[static_cast<size_t>(FrameCost::Queries)].avg +
                     c.costs[static_cast<size_t>(FrameCost::Navigation)].avg;
    double bot = c.costs[static_cast<size_t>(FrameCost::Tools)].avg;
    c.loopShare = c.total.avg > 0 ? (c.total.avg - engines) / c.total.avg : 0;
    c.loopShareWithoutBot =
        c.total.avg > bot ? (c.total.avg - engines - bot) / (c.total.avg - bot) : 0;
    return c;
}

json costsJson(const CostFigures& c) {
    json j;
    for (size_t k = 0; k < kFrameCostCount; ++k)
        j[frameCostName(static_cast<FrameCost>(k))] = {
            {"avg_ms", c.costs[k].avg}, {"p50_ms", c.costs[k].p50}, {"p99_ms", c.costs[k].p99}};
    // The phases sit beside these fixed keys in one object, so a phase must not be named like one
    // of them.
    j["frame"] = {{"avg_ms", c.total.avg},
                  {"p50_ms", c.total.p50},
                  {"p99_ms", c.total.p99},
                  {"max_ms", c.total.max}};
    j["loop_share"] = c.loopShare;
    j["loop_share_without_bot"] = c.loopShareWithoutBot;
    return j;
}

}  // namespace hewn::app::bench
