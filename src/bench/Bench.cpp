// hewn bench: every figure is taken from real runs of the game in this process (or, for memory,
// in child processes of this same binary), with the facilities a headless run has; the sections
// are in this folder, one file each.
#include "bench/Bench.h"

#include "bench/BenchKit.h"
#include "platform/core/EngineHost.h"

namespace hewn::app {

using namespace bench;

// Runs the bench's sections one after another, each adding to the JSON document and to the printed
// table. The level loads come first because they find the level with the most objects, which the
// match and memory sections use beside level 0. Matches, idle allocations, the stress level,
// drawing and windowed frames follow, then memory in child processes. The table is always printed
// once the sections are through, while the JSON is written only when a path was given. The result
// is 0, or 2 when there are no levels or the JSON cannot be written; a missed target does not
// change it.
int runBench(const Options& o, const fs::path& assetsIn) {
    // Made absolute once, since the same path goes to every section and on the command line of the
    // child runs.
    const fs::path assets = fs::absolute(assetsIn);
    // The process id in the name keeps two benches running at once out of each other's folder.
    const fs::path work = fs::temp_directory_path() / ("hewn-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const uint64_t seed = o.seed;
    json out;
    Table table;
    out["machine"] = machine();
    // Taken before any work, so that with the reading at the end a reader can judge whether other
    // processes disturbed the timings.
    out["machine"]["load_before"] = loadAverage();
    out["seed"] = seed;
    std::fprintf(stderr, "hewn bench: %s, %u cores\n", out["machine"].value("cpu", "?").c_str(),
                 std::thread::hardware_concurrency());

    // Level loads, and which level is the largest.
    std::vector<std::string> levels = levelNames(assets);
    // Everything below relies on at least one level: level 0 is always played, and the stress
    // assets are built from the first name.
    if (levels.empty()) {
        std::fprintf(stderr, "hewn bench: no levels in %s/scenes/Game.json\n", assets.c_str());
        return 2;
    }
    std::fprintf(stderr, "hewn bench: level loads\n");
    json loads = json::array();
    int largest = 0;
    size_t mostObjects = 0;
    double worstLoad = 0;
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        LevelLoad l = measureLoad(assets, work, i, levels[static_cast<size_t>(i)]);
        loads.push_back({{"level", i},
                         {"name", l.name},
                         {"parse_ms", l.parseMs},
                         {"place_ms", l.placeMs},
                         {"navmesh_ms", l.navMs},
                         {"total_ms", l.total()},
                         {"objects", l.objects}});
        // Strictly greater, so the first of several equally large levels wins, and level 0 stays
        // chosen if none has objects.
        if (l.objects > mostObjects) {
            mostObjects = l.objects;
            largest = i;
        }
        worstLoad = std::max(worstLoad, l.total());
        // The last argument is a target for the reader. Nothing in this function compares a figure
        // with it, so changing a limit means changing this text.
        table.add("load " + l.name + " parse/place/navmesh ms",
                  format("%.1f", l.parseMs) + " / " + format("%.1f", l.placeMs) + " / " +
                      format("%.1f", l.navMs) + " = " + format("%.1f", l.total()),
                  "< 100 ms");
    }
    out["level_load"] = loads;
    out["level_load_worst_ms"] = worstLoad;

    // Match speed without a profiler, then the same seeded match again with one for the costs.
    json matches = json::array();
    // Level 0 and the largest one are each measured three ways: plain runs for speed, profiled
    // runs for the costs, then Bullet alone for comparison.
    for (int level : {0, largest}) {
        if (level == largest && largest == 0 && !matches.empty()) break;
        const std::string& name = levels[static_cast<size_t>(level)];
        std::fprintf(stderr, "hewn bench: match on %s\n", name.c_str());
        // The best of a few runs: a busy machine only ever slows a run down.
        MatchFigures m;
        // Holds the speed of every run, so the JSON shows how far they spread and not just the
        // best.
        std::vector<double> speeds;
        // Each repeat builds a fresh run from the same seed and level, so the repeats differ in
        // their timing and not in their setup.
        for (int rep = 0; rep < kMatchRepeats; ++rep) {
            BenchRun run = makeRun(assets, work, seed, level, true);
            loadGame(*run.engine);
            MatchFigures r = playMatch(run, 600);
            speeds.push_back(r.speed());
            // The whole record of the fastest run is kept, so its frames, steps and allocations
            // belong to the time shown. The first run is always taken, as m holds no measurement
            // before it.
            if (rep == 0 || r.wallSeconds < m.wallSeconds) m = r;
        }
        // Set only after the loop, because taking over a faster run replaces the whole record.
        m.level = level;
        m.name = name;
        // The costs of the quietest of a few profiled runs, for the same reason.
        MatchFigures again;
        CostFigures c;
        for (int rep = 0; rep < kMatchRepeats; ++rep) {
            // Declared before the run, so it is destroyed after the engine that holds a pointer to
            // it.
            FrameProfiler profiler;
            BenchRun run = makeRun(assets, work, seed, level, true);
            attach(*run.engine, profiler);
            loadGame(*run.engine);
            MatchFigures r = playMatch(run, 600);
            // Detached before the frames are read, so nothing more is recorded while the costs are
            // worked out.
            EngineHost(*run.engine).setProfiler(nullptr);
            CostFigures rc = costsOf(profiler.frames());
            // Judged by the average frame. The speed is taken from the same run as the costs, so
            // the two can be set side by side.
            if (rep == 0 || rc.total.avg < c.total.avg) {
                c = rc;
                again = r;
            }
        }
        // Gets the time of the best run without a profiler, so the profiler's own cost does not
        // count as overhead.
        AloneFigures alone = measureAlone(assets, work, seed, level, m.wallSeconds);
        // The bot and the world watcher are test tools, not the game a player runs: their share
        // of the profiled frames, taken out of the match's time for a second figure.
        const double toolsShare =
            c.total.avg > 0 ? c.costs[static_cast<size_t>(FrameCost::Tools)].avg / c.total.avg : 0;
        // The share comes from the profiled run but is applied to the unprofiled time: with a
        // share of 0.2, a match of 10 s leaves 8 s for the game.
        const double gameOnlySeconds = m.wallSeconds * (1 - toolsShare);
        // Time above Bullet's own, as a fraction: 8 s against 5 s is 0.6, and 0 would mean no
        // overhead. It is also 0 when Bullet's time is missing.
        const double overheadGameOnly =
            alone.bulletSeconds > 0 ? gameOnlySeconds / alone.bulletSeconds - 1 : 0;
        // The bullet_alone figures are written even when that measurement was not available; only
        // the table rows further down depend on it.
        json j = {
            {"level", level},
            {"name", name},
            {"game_s", m.gameSeconds},
            {"wall_s", m.wallSeconds},
            {"frames", m.frames},
            {"finished", m.finished},
            {"cpu_s", m.cpuSeconds},
            {"speed", m.speed()},
            {"speeds_of_runs", speeds},
            {"speed_cpu", m.cpuSeconds > 0 ? m.gameSeconds / m.cpuSeconds : 0},
            {"speed_profiled", again.speed()},
            {"physics_steps", m.physicsSteps},
            {"tested_pairs_per_step", m.pairsPerStep()},
            {"costs", costsJson(c)},
            {"allocations_per_frame",
             m.frames ? static_cast<double>(m.allocations) / static_cast<double>(m.frames) : 0},
            {"bullet_alone",
             {{"game_s", alone.gameSeconds},
              {"bullet_s", alone.bulletSeconds},
              {"steps", alone.steps},
              {"overhead", alone.overhead()},
              {"tools_share", toolsShare},
              {"overhead_without_tools", overheadGameOnly},
              {"game_pairs_tested", alone.gamePairs},
              {"bullet_pairs_tested", alone.bulletPairs}}}};
        matches.push_back(j);
        // Every row of this match carries the tag, which tells the two levels apart in the one
        // flat table.
        std::string tag = name + (level == largest ? " (largest)" : "");
        table.add("match speed " + tag + " (game s / wall s, best of " +
                      std::to_string(kMatchRepeats) + ")",
                  format("%.0f", m.speed()) + "x (" + format("%.1f", m.gameSeconds) + " s in " +
                      format("%.2f", m.wallSeconds) + " s; " +
                      format("%.0f", m.cpuSeconds > 0 ? m.gameSeconds / m.cpuSeconds : 0) +
                      "x of CPU time)",
                  ">= 2x the " + std::string(kBeforeCommit) + " figure (docs/performance.md)");
        // Without a measurement of Bullet alone there is nothing to compare with, so both overhead
        // rows are left out.
        if (alone.available)
            table.add("overhead over Bullet alone " + tag,
                      format("%.2f", alone.overhead()) + "x (match " +
                          format("%.3f", alone.gameSeconds) + " s, Bullet alone " +
                          format("%.3f", alone.bulletSeconds) + " s over " +
                          std::to_string(alone.steps) + " steps; pairs tested " +
                          std::to_string(alone.gamePairs) + " / " +
                          std::to_string(alone.bulletPairs) + ")",
                      "<= 0.5x");
        if (alone.available)
            table.add(
                "overhead over Bullet alone " + tag + ", the bot's and the watcher's own time out",
                format("%.2f", overheadGameOnly) + "x (match less " +
                    format("%.0f", toolsShare * 100) +
                    " % tools = " + format("%.3f", gameOnlySeconds) + " s)",
                "<= 0.5x (the whole figure is the one above)");
        // A match without frames shows 0 instead of dividing by zero.
        table.add("allocations per frame autoplay " + tag,
                  format("%.2f", m.frames ? static_cast<double>(m.allocations) /
                                                static_cast<double>(m.frames)
                                          : 0) +
                      " (" + std::to_string(m.allocations) + " in " + std::to_string(m.frames) +
                      " frames)",
                  "0 in a steady frame");
        table.add(
            "  " + tag + " physics pairs tested per step",
            format("%.1f", m.pairsPerStep()) + " (" + std::to_string(m.physicsSteps) + " steps)",
            "only pairs that move something or that a component hears");
        // The index doubles as the FrameCost value, which ties costs to their names. Kinds that
        // took no time get no row.
        for (size_t k = 0; k < kFrameCostCount; ++k) {
            if (c.costs[k].avg <= 0) continue;
            table.add(
                "  " + tag + " " + frameCostName(static_cast<FrameCost>(k)) + " avg/p50/p99 ms",
                format("%.3f", c.costs[k].avg) + " / " + format("%.3f", c.costs[k].p50) + " / " +
                    format("%.3f", c.costs[k].p99));
        }
        table.add("  " + tag + " frame avg/p50/p99/longest ms (the end and its saves included)",
                  format("%.3f", c.total.avg) + " / " + format("%.3f", c.total.p50) + " / " +
                      format("%.3f", c.total.p99) + " / " + format("%.3f", c.total.max),
                  "longest <= 16.7 ms");
        table.add("  " + tag + " loop share (all but physics, queries, navigation)",
                  format("%.0f", c.loopShare * 100) + " %, " +
                      format("%.0f", c.loopShareWithoutBot * 100) + " % without the bot",
                  "< 15 % with the bot");
        // When level 0 is itself the largest, a second pass would only measure the same match
        // again.
        if (largest == 0) break;
    }
    out["match"] = matches;

    std::fprintf(stderr, "hewn bench: allocations\n");
    AllocationFigures af = measureAllocations(assets, work, seed);
    out["allocations_per_frame_idle"] = af.idle;
    // The 300 is plain text and has to follow kIdleFrames in measureAllocations.
    table.add("allocations per frame idle (start screen, 300 frames)", format("%.2f", af.idle),
              "0");

    // Scaling with rivals on the stress level.
    json scaling = json::array();
    // One entry per rival count, in the order of kStressRivals; the ratios below rely on that,
    // dividing the last entry by the first.
    std::vector<double> perFrame, perFrameMedian, perFrameGame;
    for (int rivals : kStressRivals) {
        std::fprintf(stderr, "hewn bench: stress level with %d rivals\n", rivals);
        // Each rival count gets its own asset folder, removed at the end of its pass, so the
        // copies do not pile up.
        fs::path dir = makeStressAssets(assets, work / ("stress" + std::to_string(rivals)), rivals,
                                        levels.front());
        FrameProfiler profiler;
        // Declared outside the block because the number is still needed once the run is gone. The
        // block ends the run before its asset folder is deleted.
        size_t objects = 0;
        {
            BenchRun run = makeRun(dir, work, seed, 0, true);
            loadGame(*run.engine);
            // This step is taken before the profiler is attached, so work done once at the start
            // does not weigh on the per-frame figures.
            stepEngine(*run.engine, kFrame);  // starts, the navigation mesh
            objects = run.engine->scene().objects().size();
            attach(*run.engine, profiler);
            runEngine(*run.engine, kStressSeconds, kFrame);
            EngineHost(*run.engine).setProfiler(nullptr);
        }
        CostFigures c = costsOf(profiler.frames());
        perFrame.push_back(c.total.avg);
        perFrameMedian.push_back(c.total.p50);
        // Averages over the same frames can be subtracted, but medians cannot, so there is no
        // median without the tools.
        perFrameGame.push_back(c.total.avg - c.costs[static_cast<size_t>(FrameCost::Tools)].avg);
        scaling.push_back({{"rivals", rivals}, {"objects", objects}, {"costs", costsJson(c)}});
        table.add("stress " + std::to_string(rivals) + " rivals frame avg/p50/p99 ms",
                  format("%.3f", c.total.avg) + " / " + format("%.3f", c.total.p50) + " / " +
                      format("%.3f", c.total.p99) + " (" + std::to_string(objects) + " objects)");
        fs::remove_all(dir);
    }
    // Growth of the frame cost from the first rival count to the last: 0.2 ms growing to 1.6 ms
    // gives 8. With ten times the rivals, 10 would be growth in step with their number.
    double ratio = perFrame.front() > 0 ? perFrame.back() / perFrame.front() : 0;
    out["scaling"] = scaling;
    double ratioMedian =
        perFrameMedian.front() > 0 ? perFrameMedian.back() / perFrameMedian.front() : 0;
    // The keys and the row below name 50 and 5 in plain text, so they hold only while
    // kStressRivals begins with 5 and ends with 50.
    out["scaling_ratio_50_5"] = ratio;
    out["scaling_ratio_50_5_p50"] = ratioMedian;
    // The bot looks through every object each frame: its share grows with the level's size.
    double ratioGame = perFrameGame.front() > 0 ? perFrameGame.back() / perFrameGame.front() : 0;
    out["scaling_ratio_50_5_without_bot"] = ratioGame;
    table.add("stress 50 / 5 rivals frame cost (avg, p50, avg without the bot)",
              format("%.1f", ratio) + "x, " + format("%.1f", ratioMedian) + "x, " +
                  format("%.1f", ratioGame) + "x",
              "<= 10x");

    // Drawing.
    std::fprintf(stderr, "hewn bench: drawing\n");
    DrawFigures d = measureDrawing(assets, work, seed);
    if (d.available) {
        // How many times the baseline's time the renderer takes, so 1 means equal; a missing
        // baseline gives 0.
        double ratioDraw = d.baselineMs > 0 ? d.rendererMs / d.baselineMs : 0;
        out["drawing"] = {{"width", kDrawW},
                          {"height", kDrawH},
                          {"renderer_ms", d.rendererMs},
                          {"baseline_ms", d.baselineMs},
                          {"ratio", ratioDraw},
                          {"drawn_items", d.items},
                          {"shadow_casters", d.casters},
                          {"ui_quads", d.uiQuads}};
        table.add("drawing 720x1280 level 1 renderer / same-frame baseline ms",
                  format("%.2f", d.rendererMs) + " / " + format("%.2f", d.baselineMs) + " = " +
                      format("%.2f", ratioDraw) + "x (" + std::to_string(d.items) + " items, " +
                      std::to_string(d.casters) + " casters, " + std::to_string(d.uiQuads) +
                      " UI quads)",
                  "<= 1.5x");
    } else {
        // The key is kept and holds the reason, so a reader of the JSON can tell "not measured"
        // from a figure of 0.
        out["drawing"] = {{"unavailable", d.why}};
        table.add("drawing 720x1280", "unavailable: " + d.why, "<= 1.5x");
    }
    // Nothing is measured for this row: in place of a figure it names the command that gives it.
    table.add("drawing 2,000-box scene renderer / same-frame baseline",
              "build/bench/hewn_bench --benchmark_filter=Against", "<= 2x");

    std::fprintf(stderr, "hewn bench: windowed frames\n");
    WindowFigures wf = measureWindow(assets, work, seed);
    if (wf.available) {
        out["window_frames"] = {{"frames", wf.frames},      {"width", wf.width},
                                {"height", wf.height},      {"avg_ms", wf.frameMs.avg},
                                {"p50_ms", wf.frameMs.p50}, {"p99_ms", wf.frameMs.p99},
                                {"max_ms", wf.frameMs.max}, {"cpu_ms_per_frame", wf.cpuMsPerFrame}};
        // The size drawn, not the size asked: xvfb-run's default screen (1280 x 1024) shrinks
        // a 720 x 1280 window to 526 x 935.
        std::string size = std::to_string(wf.width) + "x" + std::to_string(wf.height);
        // The target holds for the full size only, so a smaller window is pointed out in the row
        // itself.
        bool asked = wf.width == kDrawW && wf.height == kDrawH;
        table.add("windowed frame level 1 (" + size +
                      (asked ? "" : ", the display was too small for 720x1280") +
                      ", shadows on, no vsync) median/p99 ms",
                  format("%.2f", wf.frameMs.p50) + " / " + format("%.2f", wf.frameMs.p99) + " (" +
                      std::to_string(wf.frames) + " frames; CPU of all threads " +
                      format("%.1f", wf.cpuMsPerFrame) + " ms a frame)",
                  "median <= 16.7 ms at 720x1280");
    } else {
        out["window_frames"] = {{"unavailable", wf.why}};
        table.add("windowed frame time", "unavailable: " + wf.why);
    }

    // Peak memory of whole runs of this binary.
    std::fprintf(stderr, "hewn bench: memory\n");
    // A process's peak memory never falls, so this process would report its most demanding section
    // so far. A child shows the peak of its own run alone.
    json memory;
    // Added to the end of every child's arguments, so all of them use the same assets and seed as
    // the sections above.
    std::vector<std::string> common = {"--assets", assets.string(), "--seed", std::to_string(seed)};
    for (int level : {0, largest}) {
        // The level is not an argument: it reaches the child through the preferences file, which
        // is written anew for each level.
        std::vector<std::string> args = {"--headless", "--autoplay",
                                         "--matches",  "1",
                                         "--prefs",    prefsAt(work, "child.json", level).string()};
        args.insert(args.end(), common.begin(), common.end());
        ChildRun c = runChild(args);
        std::string key = "headless_" + levels[static_cast<size_t>(level)];
        // The exit code is kept beside the peak, since a child that failed early may show a low
        // figure. A failure does not stop the bench.
        memory[key] = {{"peak_kb", c.peakKb}, {"exit", c.code}};
        // 1024 kB make one MB here, so a peak of 81920 kB is shown as 80.0 MB.
        table.add("peak memory headless match " + levels[static_cast<size_t>(level)],
                  format("%.1f", c.peakKb / 1024.0) + " MB", "< 80 MB");
        if (largest == 0) break;
    }
    if (haveDisplay()) {
        // The window's size comes from the size file beside the child's preferences, scaled down
        // only if the display cannot hold it.
        for (auto [w, h] : {std::pair{kDrawW, kDrawH}, std::pair{1080, 1920}}) {
            std::string size = std::to_string(w) + "x" + std::to_string(h);
            fs::path dir = work / ("window-" + size);
            fs::create_directories(dir);
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before the child starts.
            std::ofstream(dir / "window-size") << w << ' ' << h << '\n';
            // Limited by time and not by matches, so both window sizes are measured over the same
            // span.
            std::vector<std::string> args = {"--autoplay", "--seconds",
                                             format("%.0f", kWindowSeconds), "--prefs",
                                             prefsAt(dir, "window.json", 0).string()};
            args.insert(args.end(), common.begin(), common.end());
            ChildRun c = runChild(args);
            json m = {{"peak_kb", c.peakKb}, {"exit", c.code}, {"seconds", kWindowSeconds}};
            // The first size is stored twice, under the plain key "window" and under the key with
            // its size.
            if (w == kDrawW) memory["window"] = m;
            memory["window_" + size] = m;
            table.add("peak memory windowed " + size + ", " + format("%.0f", kWindowSeconds) +
                          " s of level 1",
                      format("%.1f", c.peakKb / 1024.0) + " MB", "< 150 MB");
        }
    } else {
        memory["window"] = {{"unavailable", "no display (run under xvfb-run)"}};
        table.add("peak memory windowed", "unavailable: no display", "< 150 MB");
    }
    out["memory"] = memory;

    // Has to come before the table is printed, as the row below shows both readings.
    out["machine"]["load_after"] = loadAverage();
    table.add("machine load average before / after",
              out["machine"]["load_before"].get<std::string>() + " / " +
                  out["machine"]["load_after"].get<std::string>());
    table.add("machine cores", std::to_string(std::thread::hardware_concurrency()));
    // Progress and errors go to stderr, so stdout holds only the table and can be redirected on
    // its own.
    table.print(stdout);
    // The JSON goes only where it is asked for, never into whatever folder the bench runs in.
    if (o.trace.empty()) {
        fs::remove_all(work);
        return 0;
    }
    // In a bench run the trace option names the file for the JSON figures.
    fs::path jsonPath(o.trace);
    {
        std::ofstream f(jsonPath);
        f << out.dump(2) << "\n";
        // A file that could not be opened ends up here too, since writing to it leaves the stream
        // in a failed state. The table has already been printed by then, so the figures are not
        // lost.
        if (!f) {
            std::fprintf(stderr, "hewn bench: cannot write %s\n", jsonPath.c_str());
            fs::remove_all(work);
            return 2;
        }
    }
    std::fprintf(stderr, "hewn bench: figures in %s\n", jsonPath.c_str());
    fs::remove_all(work);
    return 0;
}

}  // namespace hewn::app
