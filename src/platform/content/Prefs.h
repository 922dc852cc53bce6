// The preference store: 32-bit integers by text key, one JSON file, saved by atomic replace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/content/PrefsWriter.h"

namespace hewn {

class Log;

class Prefs {
  public:
    // Loads the file if there is one. A damaged file is moved aside (kept, never overwritten)
    // with a warning on the log, and the store starts from defaults. Something that is not a
    // regular file (a folder, a FIFO, a device) is left alone: the store starts from defaults,
    // never saves, and unusable() says why.
    explicit Prefs(std::filesystem::path file, Log* log = nullptr);
    // Writes what is still pending.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // $XDG_DATA_HOME/hewn/prefs.json, else ~/.local/share/hewn/prefs.json.
    static std::filesystem::path defaultPath();
    // The same rule on given values (either may be null), so it can be checked without the
    // environment. A relative or empty XDG_DATA_HOME is ignored.
    static std::filesystem::path defaultPathFor(const char* xdgDataHome, const char* home);
    // What stands at `file` when it is neither missing nor a regular file ("is a folder", ...);
    // empty otherwise. Symbolic links are followed.
    static std::string notAFile(const std::filesystem::path& file);

    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    void setInt(const std::string& key, int32_t value);
    // A count that copies of the game add to (coins): a save adds this store's change since its
    // last save to what the file holds, so one copy's earnings and another's spending both
    // count. A merged count never goes below zero; setInt and deleteAll make it a plain value
    // again until the next save.
    void addInt(const std::string& key, int64_t delta);
    bool hasKey(std::string_view key) const;
    void deleteAll();

    // Saves pending changes and waits for the save: merged into what the file holds now, so
    // only the keys this store changed (or, after deleteAll, only its own values) replace the
    // file's, and another copy of the game saving the same file keeps its changes. Under a lock
    // beside the file: read, merge, temp file, fsync, rename, fsync of the folder. A symbolic
    // link is written through: its target is replaced, in the target's folder. False when the
    // save failed (its changes are kept and retried).
    bool flush();
    // The same save, handed to the writer thread in order, without waiting for the disk: the
    // game loop calls it at the end of every frame. It does nothing when nothing changed, and
    // passes on to the log what earlier saves had to say.
    void saveInBackground();
    // Changes not yet on disk.
    bool dirty() const { return dirty_ || writer_.pending(); }
    const std::filesystem::path& path() const { return path_; }
    // Where a damaged file was moved to, when loading found one.
    const std::filesystem::path& setAside() const { return setAside_; }
    // Why the path cannot hold a store (see notAFile); empty when it can.
    const std::string& unusable() const { return unusable_; }
    // The last save failed and its changes are still pending.
    bool saveFailing() const { return saveFailing_ || writer_.failing(); }
    const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

    // Observers for the trace.
    std::function<void(const std::string&, int32_t)> onSet;
    std::function<void()> onClear;

  private:
    void load();
    void setAsideDamaged(const std::string& reason);
    PrefsChange takeChange();
    void passOnNotes();
    void warn(const std::string& text) const;
    void noteSaveFailure(const std::string& text);
    std::filesystem::path path_;
    std::filesystem::path setAside_;
    std::string unusable_;
    Log* log_;
    std::map<std::string, int32_t, std::less<>> values_;
    bool dirty_ = false;
    // Keys set since the last save, and whether the store was erased since then.
    std::set<std::string, std::less<>> changed_;
    // What addInt added to each key since the last save, for keys no setInt replaced since.
    std::map<std::string, int64_t, std::less<>> added_;
    bool cleared_ = false;
    PrefsWriter writer_;
    // A save was asked of a path that cannot hold a store; told once.
    bool saveFailing_ = false;
};

}  // namespace hewn
