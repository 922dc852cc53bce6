// The local game-analytics stand-in: progression events to a JSON-lines file and the trace.
#include "platform/GameAnalytics.h"

#include <fstream>
#include <mutex>

#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace hewn {

// Progression events are kept in memory, traced and then written as one JSON line each.
// addProgressionEvent drives this path and drops events until initialize has been called. One
// mutex in Impl covers the flags, the event list and the file writing; the public calls that touch
// this state take it, so the Impl helpers run with it already held. A failing log file costs only
// the line on disk, as the event is already in memory and in the trace.
const char* progressionStatusName(GAProgressionStatus status) {
    switch (status) {
        case GAProgressionStatus::Start:
            return "start";
        case GAProgressionStatus::Fail:
            return "fail";
        case GAProgressionStatus::Complete:
            return "complete";
    }
    return "unknown";
}

struct GameAnalytics::Impl {
    Impl(Engine& e, std::filesystem::path f) : engine(e), folder(std::move(f)) {}
    Engine& engine;
    std::filesystem::path folder;
    // Mutable so that const readers such as events() can lock it.
    mutable std::mutex mutex;
    bool initialized = false;
    bool warnedEarly = false;
    bool writeFailing = false;
    std::vector<ProgressionEvent> events;

    // Takes no lock, because append calls it with the non-recursive mutex held.
    std::filesystem::path logFile() const {
        std::filesystem::path dir = folder;
        if (dir.empty() && engine.hasPrefs()) dir = engine.prefs().path().parent_path();
        // No folder and no preferences means no file. A bare preference file name also gives an
        // empty parent, but then the log goes to the working directory.
        if (dir.empty() && !engine.hasPrefs()) return {};
        return dir / kLogFileName;
    }

    // One line per event, appended and flushed at once so that a crash loses nothing sent.
    void append(const ProgressionEvent& ev) {
        std::filesystem::path file = logFile();
        if (file.empty()) return;
        // A folder error is not reported here; it shows up as a failed write below.
        std::error_code ec;
        if (!file.parent_path().empty())
            std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::app | std::ios::binary);
        out << "{\"t\":" << engine.time().time
            << ",\"status\":" << jsonQuote(progressionStatusName(ev.status))
            << ",\"name\":" << jsonQuote(ev.progression01) << "}\n";
        out.flush();
        if (!out) {
            // Warns once per run of failures; the next good write re-arms it.
            if (!writeFailing)
                engine.log().warning("GameAnalytics: cannot append to " + file.string());
            writeFailing = true;
            return;
        }
        writeFailing = false;
    }
};

GameAnalytics::GameAnalytics(Engine& engine, std::filesystem::path folder)
    : impl_(std::make_unique<Impl>(engine, std::move(folder))) {}

GameAnalytics::~GameAnalytics() = default;

void GameAnalytics::initialize() {
    std::lock_guard lock(impl_->mutex);
    impl_->initialized = true;
}

bool GameAnalytics::initialized() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->initialized;
}

void GameAnalytics::addProgressionEvent(GAProgressionStatus status,
                                        const std::string& progression01) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->initialized) {
        if (!impl_->warnedEarly)
            impl_->engine.log().warning("GameAnalytics: event before initialisation dropped");
        impl_->warnedEarly = true;
        return;
    }
    ProgressionEvent ev{status, progression01};
    impl_->events.push_back(ev);
    impl_->engine.trace().event(
        "analytics", {{"status", progressionStatusName(status)}, {"name", progression01}});
    impl_->append(ev);
}

std::vector<ProgressionEvent> GameAnalytics::events() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->events;
}

std::filesystem::path GameAnalytics::logFile() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logFile();
}

GameAnalytics& addGameAnalytics(Engine& engine, std::filesystem::path folder) {
    // An engine keeps its first instance, and the folder of a later call is ignored.
    if (GameAnalytics* existing = engine.system<GameAnalytics>()) return *existing;
    return engine.addSystem(std::make_unique<GameAnalytics>(engine, std::move(folder)));
}

}  // namespace hewn
