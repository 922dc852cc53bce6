// Saves the preference store off the game thread: changes are written in the order given, each
// merged into the file under its lock and replaced atomically.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/content/PrefsFile.h"

namespace hewn {

// What one store changed since its last save: its whole map, the keys it set, whether it erased.
struct PrefsChange {
    prefsfile::Values values;
    std::set<std::string, std::less<>> keys;
    // Of those keys, the counts: what this store added to each (see Prefs::addInt).
    std::map<std::string, int64_t, std::less<>> added;
    bool cleared = false;
    // This change followed by a later one, as one.
    void append(PrefsChange&& later);
};

class PrefsWriter {
  public:
    // What the writer has to tell the log; the game thread passes it on (see takeNotes).
    struct Note {
        bool warning;
        std::string text;
    };

    explicit PrefsWriter(std::filesystem::path file) : path_(std::move(file)) {}
    // Writes what is still queued, then stops the thread.
    ~PrefsWriter();
    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    // Queues a change behind the earlier ones and returns at once. A failed change is kept and
    // retried with the next one, or after a second when none comes.
    void submit(PrefsChange change);
    // Waits until everything submitted is written, retrying a failed change once more; true
    // when nothing is left unsaved.
    bool settle();
    bool failing() const;
    // A change waits to be written, or failed and waits to be retried.
    bool pending() const;
    std::vector<Note> takeNotes();
    // Where the writer moved a damaged file it found on disk, when it did.
    std::filesystem::path setAside() const;

  private:
    void run();
    void writeNext(std::unique_lock<std::mutex>& lock);
    bool write(const PrefsChange& change, std::string& why);
    bool merge(const std::filesystem::path& file, const PrefsChange& change,
               prefsfile::Values& merged, std::string& why);

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<PrefsChange> queued_;
    std::optional<PrefsChange> failed_;
    bool retry_ = false;
    bool busy_ = false;
    bool failing_ = false;
    bool stop_ = false;
    std::vector<Note> notes_;
    std::filesystem::path setAside_;
    std::thread thread_;  // started by the first submit
};

}  // namespace hewn
