// `hewn balance`: runs each (level, seed) match as a child `hewn --headless --autoplay`, at most
// --jobs at once, then reads their traces and preference files into the report.
#include "balance/Balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>  // the children's preference files
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/Options.h"
#include "balance/BalanceReport.h"
#include "bot/PlayerModel.h"
#include "platform/content/JsonReader.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the children
// inherit this process's environment.
extern char** environ;

namespace hewn::app::balance {

namespace fs = std::filesystem;

namespace {

// Goes to stdout for --help and to stderr after a bad argument. The defaults and limits in the
// text are written out by hand, so they must change together with Args and the constants below.
constexpr const char* kUsage =
    "usage: hewn balance [--model bot|plain|first-time|all] [--levels A-B] [--seeds N]\n"
    "                    [--first-seed S] [--jobs J] [--out DIR] [--assets DIR] [--check] "
    "[--help]\n"
    "  plays N seeded autoplay matches per level and player model (default every model, every\n"
    "  level, 40 seeds from seed 1, one job per core); the models: bot (the autoplay bot), plain\n"
    "  (nearest tree, waits while it falls, gathers, carries 10 logs home) and first-time (slow,\n"
    "  imprecise, wanders first, goes home late, never buys an upgrade);\n"
    "  and writes the table to stdout and DIR/balance.md, the figures to DIR/balance.json and the\n"
    "  chart to DIR/balance.svg (default DIR: .);\n"
    "  levels are numbered as their caption shows them, from 1: level 1 is \"LEVEL 1\", which\n"
    "  the game's --level counts from 0 (--level 0);\n"
    "  N from 1 to 10000, J from 1 to 256 child runs at once;\n"
    "  --check fails when a model misses its goals: the plain player wins level 1 at least\n"
    "  90 % of the time, the last level 25-45 % and no level more than 10 points more often "
    "than\n"
    "  the one before; the first-time player wins level 1 at least 75 %; each figure may miss by\n"
    "  one match of its level\n";

// Upper bounds that parse enforces for --seeds and --jobs.
constexpr int kMaxSeeds = 10000, kMaxJobs = 256;

// The report's settings. Levels count from 1 here, and both ends of the range are included. The
// default last level stands only when the game scene's level count cannot be read; otherwise run
// replaces it or checks it against that count. A jobs value of 0 means not given, and parse turns
// it into the number of cores.
struct Args {
    int first = 1, last = 12, seeds = 40, firstSeed = 1, jobs = 0;
    std::vector<std::string> models = {"bot", "plain", "first-time"};
    fs::path out = ".";
    std::string assets;
    bool check = false;
    bool levelsGiven = false;
    bool help = false;
};

// True only when the whole text is one decimal number that fits an int: "12" passes, while "",
// "12x" and "+3" fail. The target may already be changed on failure, as "12x" stores 12 first, so
// callers must give up on false.
bool number(std::string_view s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Returns an error, or "" when the arguments are good.
std::string parse(int argc, char** argv, Args& a) {
    // Starts at 2 because argv[1] is the word "balance" itself.
    for (int i = 2; i < argc; ++i) {
        std::string_view k = argv[i];
        // Takes the next argument as this option's value and moves past it. An argument that
        // begins with '-' is left alone and counts as no value, so "--out --check" reports a
        // missing folder instead of writing to one named "--check".
        auto value = [&]() -> const char* {
            return i + 1 < argc && argv[i + 1][0] != '-' ? argv[++i] : nullptr;
        };
        if (k == "--help" || k == "-h") {
            a.help = true;
        } else if (k == "--check") {
            a.check = true;
        } else if (k == "--levels") {
            // Remembered so that run does not widen a chosen range to all the game's levels.
            a.levelsGiven = true;
            const char* v = value();
            std::string_view s = v ? v : "";
            const size_t dash = s.find('-');
            // Without a dash the one number is both ends: "3" gives levels 3 to 3, and "2-5"
            // splits at the dash into 2 and 5. A missing value is an empty text here, which number
            // refuses.
            const bool ok = dash == std::string_view::npos ? number(s, a.first) && number(s, a.last)
                                                           : number(s.substr(0, dash), a.first) &&
                                                                 number(s.substr(dash + 1), a.last);
            if (!ok || a.first < 1 || a.last < a.first)
                return "--levels: expected A-B with 1 <= A <= B";
        } else if (k == "--model") {
            const char* v = value();
            std::string_view m = v ? v : "";
            // Each --model replaces the whole list, so the last one given wins.
            if (m == "all")
                a.models = {"bot", "plain", "first-time"};
            else if (playerModelNamed(m))
                a.models = {std::string(m)};
            else
                return "--model: expected bot, plain, first-time or all";
        } else if (k == "--first-seed") {
            const char* v = value();
            if (!v || !number(v, a.firstSeed) || a.firstSeed < 1)
                return "--first-seed: expected a whole number from 1";
        } else if (k == "--seeds" || k == "--jobs") {
            const char* v = value();
            const int most = k == "--seeds" ? kMaxSeeds : kMaxJobs;
            const std::string allowed =
                "expected a whole number from 1 to " + std::to_string(most) +
                (k == "--seeds" ? " (matches per level)" : " (child runs at once)");
            // Parsed into a local first, so the setting changes only once the value is known to be
            // in range.
            int n = 0;
            if (!v) return std::string(k) + ": needs a value; " + allowed;
            if (!number(v, n) || n < 1 || n > most)
                return std::string(k) + ": '" + v + "' is out of range; " + allowed;
            (k == "--seeds" ? a.seeds : a.jobs) = n;
        } else if (k == "--out" || k == "--assets") {
            const char* v = value();
            if (!v) return std::string(k) + ": expected a folder";
            if (k == "--out")
                a.out = v;
            else
                a.assets = v;
        } else {
            return "unknown option '" + std::string(k) + "'";
        }
    }
    // Zero can only be the untouched default, since --jobs 0 is refused above. sysconf returns -1
    // when it cannot tell, and the max makes that one job.
    if (a.jobs == 0) a.jobs = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    return "";
}

// One match to play, with files of its own so that children running side by side never write to
// the same one. The status is the raw value from wait: 0 is a normal exit with code 0, and
// anything else is a failure, including the -1 that run stores when the child could not be
// started.
struct Job {
    std::string model;
    int level = 0, seed = 0;
    fs::path trace, prefs, errors;
    pid_t pid = -1;
    int status = 0;
};

// Starts one match and returns at once with the child's process id, or -1 when it could not be
// started. The caller has to wait for the child. The level goes down by one because --level counts
// from 0: level 1 here is passed as "--level 0".
pid_t spawn(const std::string& self, const Args& a, const Job& j) {
    std::vector<std::string> args = {self,
                                     "--headless",
                                     "--autoplay",
                                     "--player",
                                     j.model,
                                     "--matches",
                                     "1",
                                     "--seed",
                                     std::to_string(j.seed),
                                     "--level",
                                     std::to_string(j.level - 1),
                                     "--prefs",
                                     j.prefs.string(),
                                     "--trace",
                                     j.trace.string()};
    // Must come before the pointers are taken below: growing the vector could move the strings and
    // leave argv pointing at freed memory.
    if (!a.assets.empty()) args.insert(args.end(), {"--assets", a.assets});
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's stdout is dropped so that it cannot mix with the table this process prints; its
    // stderr goes to a file, which lastWords quotes if the match fails.
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, j.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, and the pid is not to be
    // relied on after a failure, so it is set back to -1.
    if (posix_spawn(&pid, self.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The whole file as bytes, or an empty string when it cannot be opened. Callers cannot tell a
// missing file from an empty one.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The coins a child's preference file holds after its match; a file that is missing or unreadable
// is an error: its match's coins are unknown, not 0.
int coinsIn(const fs::path& prefs, std::string& error) {
    // An empty text stands for a missing file as well as for one with nothing in it.
    const std::string text = readAll(prefs);
    if (text.empty()) {
        error = "left no preferences file";
        return 0;
    }
    nlohmann::json doc = hewn::readJson(text);
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        error = "left a preferences file without values";
        return 0;
    }
    const nlohmann::json& v = doc["values"];
    // The coins are stored under "price". A file with values but no whole number there counts as 0
    // coins without an error.
    return v.contains("price") && v["price"].is_number_integer() ? v["price"].get<int>() : 0;
}

// What the child said on its way out: its last few lines of errors, on one line.
std::string lastWords(const fs::path& errors) {
    std::istringstream in(readAll(errors));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::string out;
    // Starts three lines from the end, or at the first when there are no more than three: with
    // five lines i starts at 2, and the last three are joined with "; ".
    for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
        out += (out.empty() ? "" : "; ") + lines[i];
    return out;
}

// How many levels the game scene lists, 0 when that cannot be read: a child asked for a level past
// the last would play a random one.
size_t levelCount(const fs::path& assets) {
    const nlohmann::json doc = hewn::readJson(readAll(assets / "scenes/Game.json"));
    // A stack of nodes still to visit, in place of recursion. The pointers stay good because doc
    // is const and outlives the walk.
    std::vector<const nlohmann::json*> todo = {&doc};
    while (!todo.empty()) {
        // The reference is to the node inside doc, not to the stack entry, so it survives the pop.
        const nlohmann::json& node = *todo.back();
        todo.pop_back();
        if (node.is_object() && node.value("type", "") == "Gamemanager" &&
            node.contains("_Levelname") && node["_Levelname"].is_array())
            return node["_Levelname"].size();
        if (node.is_structured())
            for (const auto& child : node) todo.push_back(&child);
    }
    return 0;
}

// The price of the cheaper first card: the cards' base cost, 100 unless the scene says.
int cardPrice(const fs::path& assets) {
    const nlohmann::json doc = hewn::readJson(readAll(assets / "scenes/Game.json"));
    // The same walk as in levelCount, looking for another component; the first match ends it.
    std::vector<const nlohmann::json*> todo = {&doc};
    while (!todo.empty()) {
        const nlohmann::json& node = *todo.back();
        todo.pop_back();
        if (node.is_object() && node.value("type", "") == "ButtonManager" &&
            node.contains("basePowerCost") && node["basePowerCost"].is_number())
            return static_cast<int>(node["basePowerCost"].get<double>());
        if (node.is_structured())
            for (const auto& child : node) todo.push_back(&child);
    }
    return 100;
}

void progress(size_t done, size_t total) {
    // Carriage returns redraw the bar in place, which would only clutter a log file, so nothing is
    // drawn unless stderr is a terminal.
    if (!isatty(2)) return;
    const int width = 40;
    // Multiplies before dividing to keep the whole-number result: 3 of 8 matches fills 40 * 3 / 8
    // = 15 of the 40 places. The max guards against dividing by zero.
    const int filled = static_cast<int>(width * done / std::max<size_t>(total, 1));
    std::fprintf(stderr, "\r[%s%s] %zu/%zu matches",
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), '.').c_str(), done, total);
    if (done == total) std::fputc('\n', stderr);
}

}  // namespace

// Checks the arguments and the level range, plays the matches as child processes, reads what they
// left behind, then writes the report. Returns 64 for bad arguments, 2 when --assets is not a
// folder, and 1 when a match failed, a file could not be written or --check found a missed goal.
// Bad arguments are turned down before any folder is made or child started.
int run(int argc, char** argv) {
    Args a;
    if (std::string err = parse(argc, argv, a); !err.empty()) {
        std::fprintf(stderr, "hewn balance: %s\n%s", err.c_str(), kUsage);
        return 64;
    }
    if (a.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!a.assets.empty() && !fs::is_directory(a.assets)) {
        std::fprintf(stderr,
                     "hewn balance: --assets: '%s' is not a folder; expected the game's assets "
                     "folder (the one holding scenes/Game.json)\n",
                     a.assets.c_str());
        return 2;
    }
    Options options;
    options.assets = a.assets;
    // Zero means the count could not be read; the range from the arguments then stands unchecked.
    const int levels = static_cast<int>(levelCount(findAssets(options)));
    if (levels > 0) {
        if (!a.levelsGiven) a.last = levels;
        if (a.last > levels) {
            std::fprintf(stderr, "hewn balance: --levels: the game has %d levels\n%s", levels,
                         kUsage);
            return 64;
        }
    }
    std::error_code ec;
    // The link gives the full path of the running program. The children need it because
    // posix_spawn, unlike posix_spawnp, does not search PATH, and argv[0] may be a bare name.
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::fprintf(stderr, "hewn balance: cannot find its own executable: %s\n",
                     ec.message().c_str());
        return 1;
    }
    // The next create_directories call overwrites this result; an output folder that could not be
    // made shows up when the first report file fails to open.
    fs::create_directories(a.out, ec);
    // The process id in the name keeps reports that run at the same time out of each other's
    // files.
    const fs::path work = fs::temp_directory_path() / ("hewn-balance-" + std::to_string(getpid()));
    fs::create_directories(work, ec);
    if (ec) {
        std::fprintf(stderr, "hewn balance: %s: %s\n", work.c_str(), ec.message().c_str());
        return 1;
    }

    // The full list is built before the first child starts, in model, level and seed order. With
    // three models, 12 levels and 40 seeds that is 3 * 12 * 40 = 1440 matches.
    std::vector<Job> jobs;
    for (const std::string& model : a.models)
        for (int level = a.first; level <= a.last; ++level)
            for (int seed = a.firstSeed; seed < a.firstSeed + a.seeds; ++seed) {
                const std::string tag =
                    model + "-" + std::to_string(level) + "-" + std::to_string(seed);
                jobs.push_back({model, level, seed, work / ("trace-" + tag + ".jsonl"),
                                work / ("prefs-" + tag + ".json"),
                                work / ("errors-" + tag + ".txt")});
            }
    size_t next = 0, done = 0;
    // Maps each live child's process id to its index in jobs, since wait tells only which process
    // ended.
    std::map<pid_t, size_t> running;
    progress(0, jobs.size());
    while (done < jobs.size()) {
        // Fills each free place before waiting. A child that fails to start takes up no place, so
        // the loop goes straight on to the next job.
        while (running.size() < static_cast<size_t>(a.jobs) && next < jobs.size()) {
            Job& j = jobs[next];
            j.pid = spawn(self, a, j);
            if (j.pid < 0) {
                // Marked as failed and counted as done here, because no wait will ever report it.
                j.status = -1;
                ++done;
            } else {
                running[j.pid] = next;
            }
            ++next;
        }
        int status = 0;
        // Blocks until some child ends, in whatever order they finish. It returns -1 when no
        // children are left, as when the last jobs all failed to start, and the loop must then
        // stop.
        const pid_t pid = ::wait(&status);
        if (pid < 0) break;
        if (auto it = running.find(pid); it != running.end()) {
            jobs[it->second].status = status;
            running.erase(it);
            ++done;
            progress(done, jobs.size());
        }
    }

    // Filled in the order of jobs, not the order in which children finished, so the number of
    // parallel runs does not change the order of the results.
    std::map<std::string, std::map<int, std::vector<MatchResult>>> byModel;
    int failures = 0;
    for (const Job& j : jobs) {
        std::string error;
        MatchResult m = readMatch(readAll(j.trace), j.level, j.seed, error);
        // Skipped after a trace error, so the first problem found is the one reported.
        if (error.empty()) m.coins = coinsIn(j.prefs, error);
        // Either sign is enough for a failure: a child may exit badly after a complete trace, or
        // exit with 0 and leave files that cannot be used.
        if (j.status != 0 || !error.empty()) {
            const std::string said = lastWords(j.errors);
            std::fprintf(stderr, "hewn balance: %s level %d seed %d: %s%s%s\n", j.model.c_str(),
                         j.level, j.seed,
                         error.empty() ? "the match exited with an error" : error.c_str(),
                         said.empty() ? "" : "; it said: ", said.c_str());
            ++failures;
        }
        // A failed match is kept in its level's results too; the failure count is what makes the
        // run return 1.
        byModel[j.model][j.level].push_back(m);
    }
    // Only now, as the traces, preferences and error texts have all been read. It comes before the
    // early return below, so that path leaves no files behind either.
    fs::remove_all(work, ec);

    // With no match played there is no report: files of empty rows would pass for one.
    if (failures == static_cast<int>(jobs.size())) {
        std::fprintf(stderr, "hewn balance: no match could be played; nothing written\n");
        return 1;
    }
    const int price = cardPrice(findAssets(options));
    std::vector<ModelCurve> curves;
    std::string table, markdown;
    // Goes by the list of models and not by the map, which would sort them by name and put
    // first-time before plain.
    for (const std::string& model : a.models) {
        ModelCurve c{model, {}, 0, -1};
        double coins = 0;
        int matches = 0;
        // The inner map is ordered by level, so the curve's levels come out in ascending order.
        for (const auto& [level, ms] : byModel[model]) {
            c.levels.push_back(summarise(level, ms));
            for (const MatchResult& m : ms) coins += m.coins, ++matches;
        }
        c.coinsPerMatch = matches ? coins / matches : 0;
        c.matchesToFirstCard = matchesToFirstCard(byModel[model], price, a.seeds);
        table += "model " + model + "\n" + toTable(c.levels);
        markdown += "### " + model + "\n\n" + toMarkdown(c.levels) + "\n";
        curves.push_back(std::move(c));
    }
    markdown += modelsMarkdown(curves, price);
    std::fputs(table.c_str(), stdout);
    std::fputs(modelsMarkdown(curves, price).c_str(), stdout);
    // A report that cannot be written must not pass for one that was.
    for (const auto& [name, text] :
         {std::pair{"balance.json", toJson(curves, a.seeds, price)},
          std::pair{"balance.svg", toSvg(curves, a.seeds)}, std::pair{"balance.md", markdown}}) {
        std::ofstream file(a.out / name, std::ios::binary);
        file << text;
        // The flush pushes buffered text out, so a full disk is noticed here; a file that never
        // opened fails the same test. Files written before the failing one stay in place.
        if (!file.flush()) {
            std::fprintf(stderr, "hewn balance: cannot write %s\n", (a.out / name).c_str());
            return 1;
        }
    }
    std::printf("hewn balance: figures in %s, chart in %s\n", (a.out / "balance.json").c_str(),
                (a.out / "balance.svg").c_str());
    // The report is written even when some matches failed, but the run still returns 1, and the
    // goals are not checked on incomplete results.
    if (failures) return 1;
    if (a.check)
        for (const ModelCurve& c : curves)
            if (std::string missed = checkGoals(c, levels); !missed.empty()) {
                // Stops at the first model that misses, so models after it in the list are not
                // reported.
                std::fprintf(stderr, "hewn balance: %s\n", missed.c_str());
                return 1;
            }
    return 0;
}

}  // namespace hewn::app::balance
