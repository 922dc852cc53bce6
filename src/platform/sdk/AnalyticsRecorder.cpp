// The local game-analytics stand-in: progression events to a JSON-lines file and the trace.
#include "platform/sdk/AnalyticsRecorder.h"

#include <fstream>
#include <mutex>

#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/sdk/SdkSetup.h"

namespace hewn {

// Takes progression events, keeps them in memory and mirrors each accepted one to the trace and to
// a log file with one JSON object per line. initialize() has to come first, since
// addProgressionEvent() drops whatever arrives earlier. The public methods lock the Impl's single
// mutex, and the Impl's own helpers rely on their caller holding it. The names returned here are
// the ones written to both trace and file; a value outside the enum becomes "unknown".
const char* progressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Fail:
            return "fail";
        case ProgressionStatus::Complete:
            return "complete";
    }
    return "unknown";
}

struct AnalyticsRecorder::Impl {
    Impl(Engine& e, std::filesystem::path f) : engine(e), folder(std::move(f)) {}
    Engine& engine;
    std::filesystem::path folder;
    mutable std::mutex mutex;
    bool initialized = false;
    bool warnedEarly = false;
    bool writeFailing = false;
    std::vector<ProgressionEvent> events;

    // Runs with the mutex already held; std::mutex is not recursive, so this must not lock it
    // again. A given folder wins, else the preference file's folder is used: preferences at
    // save/prefs.json put the log at save/analytics.jsonl.
    std::filesystem::path logFile() const {
        std::filesystem::path dir = folder;
        if (dir.empty() && engine.hasPrefs()) dir = engine.prefs().path().parent_path();
        // An empty directory has two meanings. Without preferences there is no log file, but a
        // preference path with no directory part still yields the bare file name, relative to the
        // working directory.
        if (dir.empty() && !engine.hasPrefs()) return {};
        return dir / kLogFileName;
    }

    // One line per event, appended and flushed at once so that a crash loses nothing sent.
    void append(const ProgressionEvent& ev) {
        std::filesystem::path file = logFile();
        if (file.empty()) return;
        // The error code only keeps create_directories from throwing; a folder that could not be
        // made shows up below as a stream that failed.
        std::error_code ec;
        if (!file.parent_path().empty())
            std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::app | std::ios::binary);
        out << "{\"t\":" << engine.time().time
            << ",\"status\":" << jsonQuote(progressionStatusName(ev.status))
            << ",\"name\":" << jsonQuote(ev.progression01) << "}\n";
        out.flush();
        // Tested after the flush, so it covers a failed open, write or flush alike.
        if (!out) {
            // Warns once per run of failures; a successful append clears the flag, and a later
            // failure warns again.
            if (!writeFailing)
                engine.log().warning("AnalyticsRecorder: cannot append to " + file.string());
            writeFailing = true;
            return;
        }
        writeFailing = false;
    }
};

AnalyticsRecorder::AnalyticsRecorder(Engine& engine, std::filesystem::path folder)
    : impl_(std::make_unique<Impl>(engine, std::move(folder))) {}

AnalyticsRecorder::~AnalyticsRecorder() = default;

void AnalyticsRecorder::initialize() {
    std::lock_guard lock(impl_->mutex);
    impl_->initialized = true;
}

bool AnalyticsRecorder::initialized() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->initialized;
}

void AnalyticsRecorder::addProgressionEvent(ProgressionStatus status,
                                            const std::string& progression01) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->initialized) {
        // This flag is never cleared, so there is one warning however many early events are
        // dropped.
        if (!impl_->warnedEarly)
            impl_->engine.log().warning("AnalyticsRecorder: event before initialisation dropped");
        impl_->warnedEarly = true;
        return;
    }
    ProgressionEvent ev{status, progression01};
    impl_->events.push_back(ev);
    impl_->engine.trace().event(
        "analytics", {{"status", progressionStatusName(status)}, {"name", progression01}});
    // Comes after the event is stored and traced, so a file that cannot be written does not remove
    // it from events().
    impl_->append(ev);
}

std::vector<ProgressionEvent> AnalyticsRecorder::events() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->events;
}

std::filesystem::path AnalyticsRecorder::logFile() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logFile();
}

AnalyticsRecorder& addAnalyticsRecorder(Engine& engine, std::filesystem::path folder) {
    // An engine keeps its first recorder; on a repeated call the folder argument is ignored.
    if (AnalyticsRecorder* existing = engine.system<AnalyticsRecorder>()) return *existing;
    return EngineHost(engine).addSystem(
        std::make_unique<AnalyticsRecorder>(engine, std::move(folder)));
}

}  // namespace hewn
