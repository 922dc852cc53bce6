// hewn bench: every figure is taken from real runs of the game in this process (or, for memory,
// in child processes of this same binary), with the facilities a headless run has.
#include "app/Bench.h"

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

#include "app/Autoplay.h"
#include "app/MatchWatcher.h"
#include "app/Systems.h"
#include "game/GameComponents.h"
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

// Measures the game's load times, match speed, scaling with rivals, drawing, windowed frames and
// peak memory, and collects every result twice: in a JSON document and in a printed table.
// runBench goes through the sections in that order, because the level loads come first and decide
// which level counts as the largest for the later match and memory sections. Each in-process
// measurement builds its own engine through makeRun, so runs share nothing but the scratch
// directory, which also holds the stress levels and the preference files. Peak memory comes from
// spawned children, which get this process's environment through environ.
extern char** environ;

namespace hewn::app {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The step handed to the engine each frame, however long the frame really took. Game time
// therefore doesn't wait for the clock on the wall, and the ratio of the two is the match speed.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kLoadRepeats = 3;
constexpr int kMatchRepeats = 3;
constexpr double kStressSeconds = 30;
// The scaling ratio divides the last entry's cost by the first's, and its JSON keys and table row
// name 50 and 5. Change those names together with either end of this list.
constexpr int kStressRivals[] = {5, 20, 50};
constexpr int kDrawW = 720, kDrawH = 1280;
constexpr int kDrawFrames = 40;
constexpr double kWindowSeconds = 20;
constexpr int kWindowFrames = 720;  // 12 s of play at 60 frames a second
constexpr int kWindowWarmup = 60;   // the first second: shaders, meshes and the atlas come in
// The commit the speed aims compare with.
constexpr const char* kBeforeCommit = "efde2a7";

// The clock is the steady one, so setting the system time during a run can't stretch a span or
// make it negative.
double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// CPU time of this thread: what a run costs when other work shares the cores.
double threadCpuSeconds() {
    // Only the calling thread is counted. Work done on other threads doesn't show here, though it
    // may still show in the wall time.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string loadAverage() {
    // The first three fields are the load averages over 1, 5 and 15 minutes. They are kept as
    // text, since they are only shown; where the file can't be read the result is just the two
    // blanks.
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Spread {
    double avg = 0, p50 = 0, p99 = 0;
};

// Nearest-rank 99th percentile.
Spread spreadOf(std::vector<double> v) {
    // The samples arrive by value, so sorting them here leaves the caller's list in frame order.
    // With no samples all three figures stay 0.
    Spread s;
    if (v.empty()) return s;
    double sum = 0;
    for (double x : v) sum += x;
    s.avg = sum / static_cast<double>(v.size());
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle samples: of 1, 2, 3, 4 it takes index
    // 2, the 3.
    s.p50 = v[v.size() / 2];
    // Of 660 samples the rank is ceil(653.4) = 654, so index 653 is taken and six samples lie
    // above it. With 40 samples ceil(39.6) is 40 and the figure is simply the largest. The clamp
    // keeps the index inside the list whatever the rounding does.
    size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
    s.p99 = v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    return s;
}

// With three repeats one slow outlier drops out entirely, where an average would carry it. An
// empty list gives 0, which is how a level without a navigation surface reports its mesh time. An
// even count takes the upper middle sample.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The format must hold exactly one floating-point conversion, as nothing checks it against the
// argument. Text beyond 63 characters is cut off.
std::string format(const char* fmt, double a) {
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
        // Each column starts at the width of its own heading, 6 for "figure" and 5 for "value",
        // and grows to its longest entry. This takes a full pass before the first line is printed,
        // which is why rows are collected first.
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

json machine() {
    json m;
    m["cores"] = std::thread::hardware_concurrency();
    std::ifstream cpu("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpu, line))
        if (line.rfind("model name", 0) == 0) {
            // The text after the colon and the one blank behind it. The line repeats for each
            // core, so the first is enough; if there is none the key stays out and runBench prints
            // a question mark.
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
    // Borrowed from the engine above, so it must not be used once the engine is gone. It is null
    // if the engine has no such system.
    MatchWatcher* watcher = nullptr;
};

// An engine with the facilities of `hewn --headless --autoplay --matches 1`, progress at `level`
// in a scratch preference file, and the first build scene loaded.
BenchRun makeRun(const fs::path& assets, const fs::path& work, uint64_t seed, int level,
                 bool trace) {
    // The engine comes back without a scene: callers call loadGame themselves, which lets them
    // time the load, attach a profiler or create a window before it.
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
    // Every run uses this same path, and the trace file likewise, so runs have to follow one
    // another rather than overlap.
    fs::path prefs = work / "prefs.json";
    // Removed before Prefs is built on it, so that progress left by the run before can't change
    // which level this one plays.
    fs::remove(prefs);
    EngineHost(e).setPrefs(std::make_unique<Prefs>(prefs, &e.log()));
    // The level has to be set before the caller loads the game scene, since that is the moment the
    // choice takes effect in measureLoad's timing of the placed level.
    e.prefs().setInt("level", level);
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.matches = 1;
    o.seed = seed;
    addSystems(e, o, RunMode::Headless);
    run.watcher = e.system<MatchWatcher>();
    // Standard output is kept for the table, so the watcher is given nowhere to write. Its count
    // of finished matches is still what ends playMatch.
    if (run.watcher) run.watcher->setOutput(nullptr);
    return run;
}

void loadGame(Engine& e) {
    EngineHost(e).loadSceneNow(firstBuildScene(e));
}

// The bot stands in for the player: its time is the tool's, not the game's.
void attach(Engine& e, FrameProfiler& profiler) {
    // The engine gets only a pointer. The profiler has to outlive its use, so callers declare it
    // outside the run's block and set the engine's pointer back to null before the run ends.
    EngineHost(e).setProfiler(&profiler);
    profiler.attributeRoutines("Gamemanager", FrameCost::Scoreboard);
    // The bot is looked up among the engine's systems, so this must follow makeRun, which adds
    // them.
    if (auto* bot = e.system<Autoplay>()) profiler.attributeSystem(*bot, FrameCost::Tools);
}

std::vector<std::string> levelNames(const fs::path& assets) {
    std::ifstream in(assets / "scenes" / "Game.json");
    // With exceptions turned off, a missing or malformed file gives a discarded value that isn't
    // an object. The list then stays empty and runBench stops with its own message.
    json doc = json::parse(in, nullptr, false);
    std::vector<std::string> names;
    // A std::function rather than a plain lambda because it calls itself for children at any
    // depth. Names are appended in file order, and that order matters: a name's index is the level
    // number written to the preferences.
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

// ---------------------------------------------------------------- level loads

struct LevelLoad {
    std::string name;
    double parseMs = 0, placeMs = 0, navMs = 0;
    size_t objects = 0;
    double total() const { return parseMs + placeMs + navMs; }
};

// Parse: the level file read and checked into a prototype (cold cache). Place: the game scene
// loaded with it (the scene's own objects, the level's, every created callback). Navigation
// mesh: a build from the placed level, as the match manager does at start.
LevelLoad measureLoad(const fs::path& assets, const fs::path& work, int level,
                      const std::string& name) {
    std::vector<double> parse, place, nav;
    LevelLoad out;
    out.name = name;
    for (int i = 0; i < kLoadRepeats; ++i) {
        // A new engine for each repeat starts with nothing loaded. Reusing one would find the
        // level already in its resources on the second round and time a lookup.
        BenchRun run = makeRun(assets, work, 1, level, false);
        Engine& e = *run.engine;
        // The scene file is loaded before the clock starts, so its own reading counts neither as
        // the level's parsing nor, later, as placing.
        e.resources().loadScene(firstBuildScene(e));
        auto t0 = Clock::now();
        e.resources().loadTemplate(name);
        parse.push_back(secondsSince(t0) * 1e3);
        t0 = Clock::now();
        loadGame(e);
        place.push_back(secondsSince(t0) * 1e3);
        // One frame runs before the surface is looked up and built, so the timed build works on a
        // scene whose objects have started.
        e.step(kFrame);
        if (auto* surface = e.scene().findObjectOfType<NavMeshSurface>()) {
            t0 = Clock::now();
            surface->buildNavMesh();
            nav.push_back(secondsSince(t0) * 1e3);
        }
        out.objects = e.scene().objects().size();
    }
    // Each phase takes its own median, so the three may come from different repeats and their sum
    // need not equal any single run. Parse times of 10, 12 and 30 ms give 12.
    out.parseMs = median(parse);
    out.placeMs = median(place);
    out.navMs = median(nav);
    return out;
}

// ---------------------------------------------------------------- matches

struct MatchFigures {
    int level = 0;
    std::string name;
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    uint64_t frames = 0;
    bool finished = false;
    uint64_t physicsSteps = 0, testedPairs = 0;
    // Game seconds per wall second: a match of 90 game seconds stepped in 0.5 s gives 180. A
    // record that was never filled gives 0 instead of dividing by zero.
    double speed() const { return wallSeconds > 0 ? gameSeconds / wallSeconds : 0; }
    double pairsPerStep() const {
        return physicsSteps ? static_cast<double>(testedPairs) / static_cast<double>(physicsSteps)
                            : 0;
    }
};

// Steps until the end panel is up (or `cap` game seconds), timing only the stepping.
MatchFigures playMatch(BenchRun& run, double cap) {
    Engine& e = *run.engine;
    MatchFigures m;
    Physics* physics = e.system<Physics>();
    // The physics counters, like the time and the frame count below, are read before and after the
    // loop and subtracted. Whatever the engine did before the call therefore stays out of the
    // figures.
    Physics::StepStats p0 = physics ? physics->stepStats() : Physics::StepStats{};
    double t0 = e.time().time;
    uint64_t f0 = e.time().frameCount;
    auto w0 = Clock::now();
    double c0 = threadCpuSeconds();
    // Three things end the loop: a quit request, the watcher's first finished match, or the cap in
    // game seconds. Without a watcher only the quit and the cap remain, and the result is marked
    // as not finished.
    while (!e.quitRequested() && (!run.watcher || run.watcher->finished() < 1) &&
           e.time().time - t0 < cap)
        e.step(kFrame);
    // Both clocks are read before anything else is gathered, so collecting the counters costs the
    // match nothing.
    m.wallSeconds = secondsSince(w0);
    m.cpuSeconds = threadCpuSeconds() - c0;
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

struct CostFigures {
    std::array<Spread, kFrameCostCount> costs;
    Spread total;
    double loopShare =
        0;  // everything but physics (steps and queries) and navigation, of the average frame
    double loopShareWithoutBot = 0;  // the same for the game alone, the bot's time taken out
};

CostFigures costsOf(const std::vector<FrameProfiler::Frame>& frames) {
    CostFigures c;
    // One buffer serves every cost in turn. That works because each pass overwrites all its
    // entries and spreadOf sorts a copy of its own.
    std::vector<double> v(frames.size());
    for (size_t k = 0; k < kFrameCostCount; ++k) {
        for (size_t i = 0; i < frames.size(); ++i) v[i] = frames[i].seconds[k] * 1e3;
        c.costs[k] = spreadOf(v);
    }
    for (size_t i = 0; i < frames.size(); ++i) v[i] = frames[i].total * 1e3;
    c.total = spreadOf(v);
    // Averages are used for the shares because they add up across costs, which percentiles don't.
    // With a 2.0 ms frame, 1.6 ms for the three engines and 0.1 ms for the bot, the share is 0.4 /
    // 2.0 = 20 %, and without the bot 0.3 / 1.9, about 16 %.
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
    // Each cost is keyed by frameCostName, the same names the table shows. A new cost therefore
    // appears here without a change, but a renamed one changes the file's keys.
    json j;
    for (size_t k = 0; k < kFrameCostCount; ++k)
        j[frameCostName(static_cast<FrameCost>(k))] = {
            {"avg_ms", c.costs[k].avg}, {"p50_ms", c.costs[k].p50}, {"p99_ms", c.costs[k].p99}};
    j["frame"] = {{"avg_ms", c.total.avg}, {"p50_ms", c.total.p50}, {"p99_ms", c.total.p99}};
    j["loop_share"] = c.loopShare;
    j["loop_share_without_bot"] = c.loopShareWithoutBot;
    return j;
}

// ---------------------------------------------------------------- the stress level

json* findById(json& list, const std::string& id, json** parentList = nullptr) {
    // Searches depth first and returns the first match. The result points into the document
    // itself, so edits through it take effect there, and adding to the array that holds it may
    // leave it dangling. The parent list is written only on a match, so a failed search keeps the
    // caller's earlier value.
    for (auto& o : list) {
        if (!o.is_object()) continue;
        if (o.value("id", "") == id) {
            if (parentList) *parentList = &list;
            return &o;
        }
        if (o.contains("children"))
            if (json* f = findById(o["children"], id, parentList)) return f;
    }
    return nullptr;
}

// Every id in the subtree, and every reference to one, gets the prefix.
void prefixIds(json& node, const std::string& prefix) {
    if (node.is_object()) {
        // With the prefix "s2_", an id "door" and a reference to "door" both become "s2_door", so
        // each copied house refers to its own parts. References are renamed without checking where
        // they lead, so the copied subtree should refer only to ids inside itself.
        for (auto& [key, v] : node.items()) {
            if ((key == "id" || key == "ref") && v.is_string())
                v = prefix + v.get<std::string>();
            else
                prefixIds(v, prefix);
        }
    } else if (node.is_array()) {
        for (auto& v : node) prefixIds(v, prefix);
    }
}

// The first component of that type, as a pointer into the object for editing in place, or null if
// there is none.
json* componentOf(json& obj, const std::string& type) {
    if (!obj.contains("components")) return nullptr;
    for (auto& c : obj["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// Unlike levelNames, this throws on a file that is missing or malformed; the stress level can't be
// built without its sources.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

void writeJson(const fs::path& p, const json& doc) {
    std::ofstream out(p);
    out << doc.dump();
}

// A copy of the assets whose first level has `rivals` rivals, each with a house of the first
// shipped level's size, on a field that grows with them (one 10 m cell per character, two tree
// spots per cell), and a game scene with a scoreboard row per competitor.
fs::path makeStressAssets(const fs::path& assets, const fs::path& dir, int rivals,
                          const std::string& firstLevel) {
    // A leftover directory has to go first, because the recursive copy is given no leave to
    // overwrite and fails on files that exist.
    fs::remove_all(dir);
    fs::copy(assets, dir, fs::copy_options::recursive);
    json base = readJson(assets / (firstLevel + ".json"));
    json& kids = base["object"]["children"];
    // These hold copies, not references, so each can be changed below while the loaded level stays
    // as it was. The first house and the first rival found serve as the patterns.
    json house, rival, trees, navmesh;
    for (auto& c : kids) {
        if (house.is_null() && componentOf(c, "Newhouse")) house = c;
        if (rival.is_null() && c.value("template", "") == "templates/Rival") rival = c;
        if (c.value("name", "") == "Trees") trees = c;
        if (componentOf(c, "buildnavemesh")) navmesh = c;
    }
    if (house.is_null() || rival.is_null() || trees.is_null() || navmesh.is_null())
        throw std::runtime_error(firstLevel +
                                 ": no house, rival, trees or navigation mesh to copy");

    // The player is the extra character and takes cell 0; rivals take cells 1 onward.
    const int characters = rivals + 1;
    // The grid is as near square as whole columns allow, with the rows rounded up. 5 rivals make 6
    // characters in 3 columns and 2 rows; 50 make 51 in 8 columns and 7 rows, with the last row
    // partly empty.
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(characters))));
    const int rows = (characters + cols - 1) / cols;
    const float cell = 10;
    auto cellPos = [&](int k) {
        // Cells are centred on the origin. With 3 columns and 2 rows, x runs over -10, 0 and 10
        // and z over -5 and 5, so cell 0 lies at (-10, -5) and cell 4 at (0, 5).
        return std::array<float, 2>{(static_cast<float>(k % cols) - (cols - 1) / 2.0f) * cell,
                                    (static_cast<float>(k / cols) - (rows - 1) / 2.0f) * cell};
    };
    json children = json::array();
    json entries = json::array();
    for (int r = 1; r <= rivals; ++r) {
        auto [x, z] = cellPos(r);
        json h = house;
        std::string prefix = "s" + std::to_string(r) + "_";
        // The ids must be renamed before the rival is tied to the house below, since that
        // reference copies the house's new id. Without a prefix of their own, all houses would
        // share one set of ids.
        prefixIds(h, prefix);
        h["name"] = "House" + std::to_string(r);
        h["position"] = {x, 0, z};
        children.push_back(h);
        json a = rival;
        a["name"] = "Rival" + std::to_string(r);
        // In front of its house by 4.5, the same offset the player gets in the scene further down.
        a["position"] = {x, 0, z + 4.5f};
        a["set"]["AiPlayer"]["_newhouse"] = {{"ref", h["id"]}};
        entries.push_back(a);
    }
    for (auto& a : entries) children.push_back(a);
    json spots = json::array();
    json refs = json::array();
    for (int k = 0; k < characters; ++k) {
        auto [x, z] = cellPos(k);
        // Both offsets stay within 5 of the cell's middle on each axis, so a spot never leaves its
        // own cell and no two cells share one.
        const float at[2][2] = {{x + 4.2f, z + 4.2f}, {x - 4.2f, z - 0.5f}};
        for (auto& p : at) {
            std::string id = "spot" + std::to_string(spots.size());
            json s = {{"name", "Spot" + std::to_string(spots.size())},
                      {"id", id},
                      {"position", {p[0], 0, p[1]}}};
            // The count is still this spot's index here, as it is added just below. Indices 0, 4,
            // 8 and so on stay without the child and the other three of each four get it: with 5
            // rivals, 9 of the 12 spots.
            if (spots.size() % 4) s["children"] = json::array({{{"name", "Used"}}});
            spots.push_back(s);
            refs.push_back({{"ref", id}});
        }
    }
    // Replaces the children copied from the shipped level. The manager's list is replaced along
    // with them, so it holds no reference to a spot that no longer exists.
    trees["children"] = spots;
    (*componentOf(trees, "Treemanager"))["treepos"] = refs;
    children.push_back(trees);
    children.push_back(navmesh);
    json level = {{"object", {{"name", "Stress"}, {"children", children}}}};
    // Written over the first level's file under its own name, so the scene's level list needs no
    // change and level 0 of the copied assets is the stress level.
    writeJson(dir / (firstLevel + ".json"), level);

    json scene = readJson(assets / "scenes" / "Game.json");
    json& objs = scene["objects"];
    auto [px, pz] = cellPos(0);
    // The ground covers the grid plus 5 on each side: 3 columns and 2 rows give 40 by 30. This
    // object, the player's house and the player are each left alone if their id isn't found.
    if (json* g = findById(objs, "ground0")) {
        (*g)["position"] = {0, -0.5, 0};
        (*g)["scale"] = {cols * cell + 10, 1, rows * cell + 10};
    }
    if (json* h = findById(objs, "playerhouse")) (*h)["position"] = {px, 0, pz};
    if (json* p = findById(objs, "player")) (*p)["position"] = {px, 0, pz + 4.5f};
    json* rowParent = nullptr;
    json* lastRow = nullptr;
    int shipped = 0;
    // Counts upward until an id is missing, so the shipped rows have to be numbered from 0 without
    // gaps. The last, failing search leaves the parent list of the last row found in place.
    while (json* r = findById(objs, "rowanchor" + std::to_string(shipped), &rowParent)) {
        lastRow = r;
        ++shipped;
    }
    json* manager = nullptr;
    for (auto& o : objs)
        if (componentOf(o, "Gamemanager")) manager = componentOf(o, "Gamemanager");
    if (!lastRow || !rowParent || !manager)
        throw std::runtime_error("scenes/Game: no scoreboard rows to copy");
    // A copy, because adding rows to the parent array may move its elements and leave the pointer
    // to the last row dangling.
    json proto = *lastRow;
    std::string lastLabel = "row" + std::to_string(shipped - 1);
    // Only the missing rows are added, and none if the scene already has one per character. Ids
    // count from 0 and names from 1, so the row with id "rowanchor6" is named "Row7".
    for (int k = shipped; k < characters; ++k) {
        json row = proto;
        row["id"] = "rowanchor" + std::to_string(k);
        row["name"] = "Row" + std::to_string(k + 1);
        // The label inside the copied row still has the last shipped row's id. It has to be
        // renamed, because the manager's list below refers to the label and to the anchor by the
        // new number.
        for (auto& c : row["children"])
            if (c.value("id", "") == lastLabel) c["id"] = "row" + std::to_string(k);
        rowParent->push_back(row);
        (*manager)["_allnames"].push_back({{"ref", "row" + std::to_string(k)}});
        (*manager)["namespos"].push_back({{"ref", "rowanchor" + std::to_string(k)}});
    }
    writeJson(dir / "scenes" / "Game.json", scene);
    return dir;
}

struct StressFigures {
    int rivals = 0;
    size_t objects = 0;
    CostFigures costs;
};

// Declared ahead of its definition because measureWindow, further up, calls it.
bool haveDisplay();

// ---------------------------------------------------------------- drawing

struct DrawFigures {
    // While this is false the reason is in the text below and the numbers mean nothing. runBench
    // then reports the reason and carries on with the other sections.
    bool available = false;
    std::string why;
    double rendererMs = 0, baselineMs = 0;
    int items = 0, casters = 0, uiQuads = 0;
};

// The game's frame on level 1 a few seconds into the match, drawn offscreen at 720 x 1280,
// beside the baseline drawing the same frame's meshes, shadow casters and UI quads with none of
// the renderer's per-frame work, in turn frame by frame so that a busy machine slows both alike.
DrawFigures measureDrawing(const fs::path& assets, const fs::path& work, uint64_t seed) {
    DrawFigures d;
    BenchRun run = makeRun(assets, work, seed, 0, false);
    Engine& e = *run.engine;
    loadGame(e);
    // About 480 frames, so that the match is under way. The scene isn't stepped again after this,
    // and all timed draws show the same moment.
    e.run(8.0, kFrame);
    auto renderer = createOffscreenRenderer(e, kDrawW, kDrawH);
    if (!renderer) {
        d.why = "no offscreen renderer (EGL)";
        return d;
    }
    // The renderer draws one frame before the baseline is made from it, and the baseline draws one
    // before the loop. The first draw of each, with whatever it sets up, stays out of the samples.
    renderer->drawFrame();
    renderer->finish();
    std::string error;
    // Declared after the renderer, and the renderer after the run, so they are destroyed in the
    // reverse order and neither outlives what it was made from.
    auto base = createFrameBaseline(*renderer, error);
    if (!base) {
        d.why = error;
        return d;
    }
    RenderStats stats = renderer->stats();
    base->drawFrame();
    std::vector<double> r, b;
    // The medians of the two lists are compared, so a hiccup in a few of the 40 rounds moves
    // neither.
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

struct WindowFigures {
    bool available = false;
    std::string why;
    Spread frameMs;
    int frames = 0;
};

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
    options.vsync = false;
    options.frameCap = 0;
    auto window = createWindow(e, options);
    if (!window) {
        wf.why = "no window on the display";
        return wf;
    }
    loadGame(e);
    std::vector<double> frames;
    // Event handling sits in the loop's condition, outside the timed span. If the window is closed
    // early the loop ends and the frames timed so far still count; closed within the warmup, there
    // are none and the section is reported as unavailable.
    for (int i = 0; i < kWindowFrames && window->pumpEvents(); ++i) {
        auto t0 = Clock::now();
        e.step(kFrame);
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
    return wf;
}

// ---------------------------------------------------------------- memory

struct ChildRun {
    // Stays false when the child couldn't be started or waited for. The exit code is then -1, as
    // it is for a child ended by a signal.
    bool ran = false;
    int code = -1;
    long peakKb = 0;
};

// Runs this binary with `args` (output discarded) and reads the child's peak resident memory.
ChildRun runChild(const std::vector<std::string>& args) {
    ChildRun c;
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return c;
    // readlink writes no terminating zero, which is why one byte of the buffer was held back for
    // it.
    self[n] = 0;
    std::vector<std::string> all = {self};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of the list above, which must not change from here
    // until the spawn. The null at the end marks the end of the arguments.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptors 1 and 2 go to the null device, so that the child's output doesn't land in the
    // middle of this run's table and progress lines.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns its error number directly, so any value but 0 means that there is no
    // child to wait for.
    if (rc != 0) return c;
    // The child's own high-water mark, read while it runs: the kernel's figure for a spawned
    // child starts from this process's.
    std::string status = "/proc/" + std::to_string(pid) + "/status";
    int st = 0;
    // Each round reads the status before asking whether the child has ended, because reaping it
    // removes its entry. A child that has ended but isn't reaped yet has no such line, so the
    // highest value seen is kept. The peak is thus the one last read while the child ran, in
    // rounds 20 ms apart.
    for (;;) {
        std::ifstream in(status);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0)
                c.peakKb = std::max(c.peakKb, std::strtol(line.c_str() + 6, nullptr, 10));
        // Without blocking, the call gives 0 while the child runs, its pid once it has ended and a
        // negative value on failure.
        pid_t done = ::waitpid(pid, &st, WNOHANG);
        if (done == pid) break;
        if (done < 0) return c;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    c.ran = true;
    c.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return c;
}

fs::path prefsAt(const fs::path& work, const std::string& name, int level) {
    fs::path p = work / name;
    fs::remove(p);
    Prefs prefs(p);
    prefs.setInt("level", level);
    // Written out before the path is returned, because another process reads the file next.
    prefs.flush();
    return p;
}

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. This looks only at the environment;
    // whether a window really opens is found out by createWindow.
    return (x && *x) || (w && *w);
}

}  // namespace

int runBench(const Options& o, const fs::path& assetsIn) {
    const fs::path assets = fs::absolute(assetsIn);
    // The process id keeps two benches running at the same time out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("hewn-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const uint64_t seed = o.seed;
    json out;
    Table table;
    out["machine"] = machine();
    out["machine"]["load_before"] = loadAverage();
    out["seed"] = seed;
    std::fprintf(stderr, "hewn bench: %s, %u cores\n", out["machine"].value("cpu", "?").c_str(),
                 std::thread::hardware_concurrency());

    // Level loads, and which level is the largest.
    std::vector<std::string> levels = levelNames(assets);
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
        // The largest level is the one with the most objects, not the slowest to load, and the
        // worst load time below may belong to another. On a tie the earlier level stays.
        if (l.objects > mostObjects) {
            mostObjects = l.objects;
            largest = i;
        }
        worstLoad = std::max(worstLoad, l.total());
        table.add("load " + l.name + " parse/place/navmesh ms",
                  format("%.1f", l.parseMs) + " / " + format("%.1f", l.placeMs) + " / " +
                      format("%.1f", l.navMs) + " = " + format("%.1f", l.total()),
                  "< 100 ms");
    }
    out["level_load"] = loads;
    out["level_load_worst_ms"] = worstLoad;

    // Match speed without a profiler, then the same seeded match again with one for the costs.
    json matches = json::array();
    // If level 0 is itself the largest it stands here twice, and the check at the end of the body
    // stops after the first round.
    for (int level : {0, largest}) {
        if (level == largest && largest == 0 && !matches.empty()) break;
        const std::string& name = levels[static_cast<size_t>(level)];
        std::fprintf(stderr, "hewn bench: match on %s\n", name.c_str());
        // The best of a few runs: a busy machine only ever slows a run down.
        MatchFigures m;
        std::vector<double> speeds;
        for (int rep = 0; rep < kMatchRepeats; ++rep) {
            BenchRun run = makeRun(assets, work, seed, level, true);
            loadGame(*run.engine);
            MatchFigures r = playMatch(run, 600);
            speeds.push_back(r.speed());
            // The whole record of the fastest run is taken, so that its game, wall and CPU seconds
            // belong together. The speeds of all runs still go into the JSON, where their scatter
            // shows how busy the machine was.
            if (rep == 0 || r.wallSeconds < m.wallSeconds) m = r;
        }
        m.level = level;
        m.name = name;
        // Declared outside the block so that its frames can be read once the engine is gone. The
        // profiled run is separate because measuring each frame costs time itself; its speed is
        // reported beside the plain one.
        FrameProfiler profiler;
        MatchFigures again;
        {
            BenchRun run = makeRun(assets, work, seed, level, true);
            attach(*run.engine, profiler);
            loadGame(*run.engine);
            again = playMatch(run, 600);
            EngineHost(*run.engine).setProfiler(nullptr);
        }
        CostFigures c = costsOf(profiler.frames());
        json j = {{"level", level},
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
                  {"costs", costsJson(c)}};
        matches.push_back(j);
        std::string tag = name + (level == largest ? " (largest)" : "");
        table.add("match speed " + tag + " (game s / wall s, best of " +
                      std::to_string(kMatchRepeats) + ")",
                  format("%.0f", m.speed()) + "x (" + format("%.1f", m.gameSeconds) + " s in " +
                      format("%.2f", m.wallSeconds) + " s; " +
                      format("%.0f", m.cpuSeconds > 0 ? m.gameSeconds / m.cpuSeconds : 0) +
                      "x of CPU time)",
                  ">= 2x the " + std::string(kBeforeCommit) + " figure (docs/performance.md)");
        table.add(
            "  " + tag + " physics pairs tested per step",
            format("%.1f", m.pairsPerStep()) + " (" + std::to_string(m.physicsSteps) + " steps)",
            "only pairs that move something or that a component hears");
        for (size_t k = 0; k < kFrameCostCount; ++k) {
            // Costs that never came up get no table row, but they are still in the JSON with
            // zeros.
            if (c.costs[k].avg <= 0) continue;
            table.add(
                "  " + tag + " " + frameCostName(static_cast<FrameCost>(k)) + " avg/p50/p99 ms",
                format("%.3f", c.costs[k].avg) + " / " + format("%.3f", c.costs[k].p50) + " / " +
                    format("%.3f", c.costs[k].p99));
        }
        table.add("  " + tag + " frame avg/p50/p99 ms", format("%.3f", c.total.avg) + " / " +
                                                            format("%.3f", c.total.p50) + " / " +
                                                            format("%.3f", c.total.p99));
        table.add("  " + tag + " loop share (all but physics, queries, navigation)",
                  format("%.0f", c.loopShare * 100) + " %, " +
                      format("%.0f", c.loopShareWithoutBot * 100) + " % without the bot",
                  "< 15 % with the bot");
        if (largest == 0) break;
    }
    out["match"] = matches;

    // Scaling with rivals on the stress level.
    json scaling = json::array();
    // One entry per rival count, in the order of the list, so front and back are the smallest and
    // the largest level.
    std::vector<double> perFrame, perFrameMedian, perFrameGame;
    for (int rivals : kStressRivals) {
        std::fprintf(stderr, "hewn bench: stress level with %d rivals\n", rivals);
        fs::path dir = makeStressAssets(assets, work / ("stress" + std::to_string(rivals)), rivals,
                                        levels.front());
        FrameProfiler profiler;
        size_t objects = 0;
        {
            BenchRun run = makeRun(dir, work, seed, 0, true);
            loadGame(*run.engine);
            run.engine->step(kFrame);  // starts, the navigation mesh
            objects = run.engine->scene().objects().size();
            // Attached only after the load and the first frame, so the building of the navigation
            // mesh doesn't count. The profiled match above attaches before its load instead.
            attach(*run.engine, profiler);
            run.engine->run(kStressSeconds, kFrame);
            EngineHost(*run.engine).setProfiler(nullptr);
        }
        CostFigures c = costsOf(profiler.frames());
        perFrame.push_back(c.total.avg);
        perFrameMedian.push_back(c.total.p50);
        // The bot's average can be subtracted from the frame's average, but its median can't be
        // from the frame's median, so there is no median without the bot.
        perFrameGame.push_back(c.total.avg - c.costs[static_cast<size_t>(FrameCost::Tools)].avg);
        scaling.push_back({{"rivals", rivals}, {"objects", objects}, {"costs", costsJson(c)}});
        table.add("stress " + std::to_string(rivals) + " rivals frame avg/p50/p99 ms",
                  format("%.3f", c.total.avg) + " / " + format("%.3f", c.total.p50) + " / " +
                      format("%.3f", c.total.p99) + " (" + std::to_string(objects) + " objects)");
        // Each copy of the assets goes as soon as it has been measured, so that only one takes up
        // disk space at a time.
        fs::remove_all(dir);
    }
    // An average of 0.4 ms with 5 rivals and 2.8 ms with 50 gives 7.0, within the aim of ten times
    // the cost for ten times the rivals.
    double ratio = perFrame.front() > 0 ? perFrame.back() / perFrame.front() : 0;
    out["scaling"] = scaling;
    double ratioMedian =
        perFrameMedian.front() > 0 ? perFrameMedian.back() / perFrameMedian.front() : 0;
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
        out["drawing"] = {{"unavailable", d.why}};
        table.add("drawing 720x1280", "unavailable: " + d.why, "<= 1.5x");
    }
    // Nothing is measured for this row: its value is the command that does it.
    table.add("drawing 2,000-box scene renderer / same-frame baseline",
              "build/bench/hewn_bench --benchmark_filter=Against", "<= 2x");

    std::fprintf(stderr, "hewn bench: windowed frames\n");
    WindowFigures wf = measureWindow(assets, work, seed);
    if (wf.available) {
        out["window_frames"] = {{"frames", wf.frames},
                                {"avg_ms", wf.frameMs.avg},
                                {"p50_ms", wf.frameMs.p50},
                                {"p99_ms", wf.frameMs.p99}};
        table.add("windowed frame time level 1 (540x960, no vsync) p50/p99 ms",
                  format("%.2f", wf.frameMs.p50) + " / " + format("%.2f", wf.frameMs.p99) + " (" +
                      std::to_string(wf.frames) + " frames)");
    } else {
        out["window_frames"] = {{"unavailable", wf.why}};
        table.add("windowed frame time", "unavailable: " + wf.why);
    }

    // Peak memory of whole runs of this binary.
    std::fprintf(stderr, "hewn bench: memory\n");
    json memory;
    std::vector<std::string> common = {"--assets", assets.string(), "--seed", std::to_string(seed)};
    for (int level : {0, largest}) {
        // The preference file is written anew for each child with the level it should play. The
        // child is another process, so this file is how it learns the level.
        std::vector<std::string> args = {"--headless", "--autoplay",
                                         "--matches",  "1",
                                         "--prefs",    prefsAt(work, "child.json", level).string()};
        args.insert(args.end(), common.begin(), common.end());
        ChildRun c = runChild(args);
        std::string key = "headless_" + levels[static_cast<size_t>(level)];
        // The exit code is kept beside the peak, so that a figure from a run that failed can be
        // told from one that played to its end.
        memory[key] = {{"peak_kb", c.peakKb}, {"exit", c.code}};
        table.add("peak memory headless match " + levels[static_cast<size_t>(level)],
                  format("%.1f", c.peakKb / 1024.0) + " MB", "< 80 MB");
        if (largest == 0) break;
    }
    if (haveDisplay()) {
        // This run ends after a fixed time rather than after a match, hence the seconds in place
        // of the match count.
        std::vector<std::string> args = {"--autoplay", "--seconds", format("%.0f", kWindowSeconds),
                                         "--prefs", prefsAt(work, "window.json", 0).string()};
        args.insert(args.end(), common.begin(), common.end());
        ChildRun c = runChild(args);
        memory["window"] = {{"peak_kb", c.peakKb}, {"exit", c.code}, {"seconds", kWindowSeconds}};
        table.add("peak memory windowed, " + format("%.0f", kWindowSeconds) + " s of level 1",
                  format("%.1f", c.peakKb / 1024.0) + " MB", "< 150 MB");
    } else {
        memory["window"] = {{"unavailable", "no display (run under xvfb-run)"}};
        table.add("peak memory windowed", "unavailable: no display", "< 150 MB");
    }
    out["memory"] = memory;

    out["machine"]["load_after"] = loadAverage();
    table.add("machine load average before / after",
              out["machine"]["load_before"].get<std::string>() + " / " +
                  out["machine"]["load_after"].get<std::string>());
    table.print(stdout);
    // A trace path in the options names the results file here; otherwise it goes into the current
    // directory.
    fs::path jsonPath = o.trace.empty() ? fs::path("bench.json") : fs::path(o.trace);
    {
        // The inner block closes the file before its path is reported as written.
        std::ofstream f(jsonPath);
        f << out.dump(2) << "\n";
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
