// What every section of `hewn bench` shares: clocks and spreads, the table, the machine, engines
// set up as a headless run's, and each section's figures.
#pragma once

#include <fcntl.h>  // O_WRONLY for the children's discarded output
#include <spawn.h>  // child runs for peak memory
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>  // the figures as JSON, and the stress level written as data
#include <string>
#include <thread>
#include <vector>

#include "app/Systems.h"
#include "bench/AllocationCounter.h"
#include "bot/Autoplay.h"
#include "game/GameComponents.h"
#include "harness/MatchWatcher.h"
#include "harness/WorldWatcher.h"
#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawBaseline.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

extern char** environ;

namespace hewn::app::bench {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kLoadRepeats = 3;
constexpr int kMatchRepeats = 3;
constexpr double kStressSeconds = 30;
constexpr int kStressRivals[] = {5, 20, 50};
constexpr int kDrawW = 720, kDrawH = 1280;
constexpr int kDrawFrames = 40;
constexpr double kWindowSeconds = 20;
constexpr int kWindowFrames = 720;  // 12 s of play at 60 frames a second
constexpr int kWindowWarmup = 60;   // the first second: shaders, meshes and the atlas come in
// The commit the speed aims compare with.
constexpr const char* kBeforeCommit = "efde2a7";

inline double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// CPU time of this thread: what a run costs when other work shares the cores.
inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of the whole process: a software rasteriser's threads included.
inline double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Spread {
    double avg = 0, p50 = 0, p99 = 0, max = 0;
};

// Nearest-rank 99th percentile.
inline Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    double sum = 0;
    for (double x : v) sum += x;
    s.avg = sum / static_cast<double>(v.size());
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
    s.p99 = v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    s.max = v.back();
    return s;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline std::string format(const char* fmt, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// ---------------------------------------------------------------- the table

struct Row {
    std::string figure, value, aim;
};

class Table {
  public:
    void add(std::string figure, std::string value, std::string aim = "") {
        rows_.push_back({std::move(figure), std::move(value), std::move(aim)});
    }
    void print(std::FILE* out) const {
        size_t w = 6;
        for (auto& r : rows_) w = std::max(w, r.figure.size());
        size_t v = 5;
        for (auto& r : rows_) v = std::max(v, r.value.size());
        std::fprintf(out, "%-*s  %*s  %s\n", static_cast<int>(w), "figure", static_cast<int>(v),
                     "value", "aim");
        for (auto& r : rows_)
            std::fprintf(out, "%-*s  %*s  %s\n", static_cast<int>(w), r.figure.c_str(),
                         static_cast<int>(v), r.value.c_str(), r.aim.c_str());
    }

  private:
    std::vector<Row> rows_;
};

// ---------------------------------------------------------------- machine

inline json machine() {
    json m;
    m["cores"] = std::thread::hardware_concurrency();
    std::ifstream cpu("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpu, line))
        if (line.rfind("model name", 0) == 0) {
            m["cpu"] = line.substr(line.find(':') + 2);
            break;
        }
    utsname u{};
    if (uname(&u) == 0) m["kernel"] = std::string(u.sysname) + " " + u.release;
    return m;
}

// ---------------------------------------------------------------- engines like a headless run's

struct BenchRun {
    std::unique_ptr<Engine> engine;
    MatchWatcher* watcher = nullptr;
};

// An engine with the facilities of `hewn --headless --autoplay --matches 1` (without the bot,
// `hewn --headless`: nobody taps the start screen), progress at `level` in a scratch preference
// file, and the first build scene loaded.
inline BenchRun makeRun(const fs::path& assets, const fs::path& work, uint64_t seed, int level,
                        bool trace, bool bot = true) {
    auto registry = std::make_shared<ComponentRegistry>();
    registerAllComponents(*registry);
    EngineConfig cfg;
    cfg.assets = assets;
    cfg.seed = seed;
    BenchRun run;
    run.engine = std::make_unique<Engine>(cfg, registry);
    Engine& e = *run.engine;
    e.log().setEcho(false);
    if (trace) e.trace().open((work / "trace.jsonl").string());
    fs::path prefs = work / "prefs.json";
    fs::remove(prefs);
    EngineHost(e).setPrefs(std::make_unique<Prefs>(prefs, &e.log()));
    e.prefs().setInt("level", level);
    Options o;
    o.headless = true;
    o.autoplay = bot;
    o.matches = 1;
    o.seed = seed;
    addSystems(e, o, RunMode::Headless);
    run.watcher = e.system<MatchWatcher>();
    if (run.watcher) run.watcher->setOutput(nullptr);
    return run;
}

inline void loadGame(Engine& e) {
    EngineHost(e).loadSceneNow(firstBuildScene(e));
}

// The bot stands in for the player and the world watcher looks on: their time is the tools', not
// the game's.
inline void attach(Engine& e, FrameProfiler& profiler) {
    EngineHost(e).setProfiler(&profiler);
    profiler.attributeRoutines("Gamemanager", FrameCost::Scoreboard);
    if (auto* bot = e.system<Autoplay>()) profiler.attributeSystem(*bot, FrameCost::Tools);
    if (auto* watcher = e.system<WorldWatcher>())
        profiler.attributeSystem(*watcher, FrameCost::Tools);
}

inline std::vector<std::string> levelNames(const fs::path& assets) {
    std::ifstream in(assets / "scenes" / "Game.json");
    json doc = json::parse(in, nullptr, false);
    std::vector<std::string> names;
    std::function<void(const json&)> walk = [&](const json& o) {
        if (!o.is_object()) return;
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c.value("type", "") == "Gamemanager" && c.contains("_Levelname"))
                    for (auto& n : c["_Levelname"]) names.push_back(n.get<std::string>());
        if (o.contains("children"))
            for (auto& c : o["children"]) walk(c);
    };
    if (doc.is_object() && doc.contains("objects"))
        for (auto& o : doc["objects"]) walk(o);
    return names;
}

// ---------------------------------------------------------------- each section's figures

struct LevelLoad {
    std::string name;
    double parseMs = 0, placeMs = 0, navMs = 0;
    size_t objects = 0;
    double total() const { return parseMs + placeMs + navMs; }
};

struct MatchFigures {
    int level = 0;
    std::string name;
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    uint64_t frames = 0;
    bool finished = false;
    uint64_t physicsSteps = 0, testedPairs = 0;
    uint64_t allocations = 0;  // on the stepping thread, over the match
    double speed() const { return wallSeconds > 0 ? gameSeconds / wallSeconds : 0; }
    double pairsPerStep() const {
        return physicsSteps ? static_cast<double>(testedPairs) / static_cast<double>(physicsSteps)
                            : 0;
    }
};

struct CostFigures {
    std::array<Spread, kFrameCostCount> costs;
    Spread total;
    double loopShare =
        0;  // everything but physics (steps and queries) and navigation, of the average frame
    double loopShareWithoutBot = 0;  // the same for the game alone, the bot's time taken out
};

struct StressFigures {
    int rivals = 0;
    size_t objects = 0;
    CostFigures costs;
};

struct DrawFigures {
    bool available = false;
    std::string why;
    double rendererMs = 0, baselineMs = 0;
    int items = 0, casters = 0, uiQuads = 0;
};

struct WindowFigures {
    bool available = false;
    std::string why;
    Spread frameMs;
    int frames = 0;
    int width = 0, height = 0;  // what was drawn: a display smaller than asked shrinks the window
    double cpuMsPerFrame = 0;   // every thread of the process, the rasteriser's included
};

struct AllocationFigures {
    double idle = 0;  // per frame on the start screen, waiting for the first tap
};

// The game's side of a match beside Bullet alone stepping the same recorded world.
struct AloneFigures {
    bool available = false;
    double gameSeconds = 0, bulletSeconds = 0;
    uint64_t steps = 0, gamePairs = 0, bulletPairs = 0;
    double overhead() const { return bulletSeconds > 0 ? gameSeconds / bulletSeconds - 1 : 0; }
};

struct ChildRun {
    bool ran = false;
    int code = -1;
    long peakKb = 0;
};

// ---------------------------------------------------------------- the sections

// Parse: the level file read and checked into a prototype (cold cache). Place: the game scene
// loaded with it (the scene's own objects, the level's, every created callback). Navigation
// mesh: a build from the placed level, as the match manager does at start.
LevelLoad measureLoad(const fs::path& assets, const fs::path& work, int level,
                      const std::string& name);

// Steps until the end panel is up (or `cap` game seconds), timing only the stepping.
MatchFigures playMatch(BenchRun& run, double cap);

CostFigures costsOf(const std::vector<FrameProfiler::Frame>& frames);

json costsJson(const CostFigures& c);

json* findById(json& list, const std::string& id, json** parentList = nullptr);

// Every id in the subtree, and every reference to one, gets the prefix.
void prefixIds(json& node, const std::string& prefix);

json* componentOf(json& obj, const std::string& type);

json readJson(const fs::path& p);

void writeJson(const fs::path& p, const json& doc);

// A copy of the assets whose first level has `rivals` rivals, each with a house of the first
// shipped level's size, on a field that grows with them (one 10 m cell per character, two tree
// spots per cell), and a game scene with a scoreboard row per competitor.
fs::path makeStressAssets(const fs::path& assets, const fs::path& dir, int rivals,
                          const std::string& firstLevel);

// The game's frame on level 1 a few seconds into the match, drawn offscreen at 720 x 1280,
// beside the baseline drawing the same frame's meshes, shadow casters and UI quads with none of
// the renderer's per-frame work, in turn frame by frame so that a busy machine slows both alike.
DrawFigures measureDrawing(const fs::path& assets, const fs::path& work, uint64_t seed);

// Level 1 from the start screen in a window, the bot playing: each frame's step and present,
// with vsync and the frame cap off so that the time is the frame's own work.
WindowFigures measureWindow(const fs::path& assets, const fs::path& work, uint64_t seed);

AllocationFigures measureAllocations(const fs::path& assets, const fs::path& work, uint64_t seed);

// Records the seeded match's physics steps and steps them again with Bullet alone (best of a
// few), beside the match's own wall time (`gameSeconds`, the best unprofiled run).
AloneFigures measureAlone(const fs::path& assets, const fs::path& work, uint64_t seed, int level,
                          double gameSeconds);

// Runs this binary with `args` (output discarded) and reads the child's peak resident memory.
ChildRun runChild(const std::vector<std::string>& args);

fs::path prefsAt(const fs::path& work, const std::string& name, int level);

bool haveDisplay();

}  // namespace hewn::app::bench
