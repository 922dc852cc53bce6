// The preference store: values by key in memory, loaded strictly, saved by merging into the file.
#include "platform/content/Prefs.h"

#include <sys/stat.h>  // stat

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/content/PrefsFile.h"
#include "platform/debug/Log.h"

namespace hewn {

namespace fs = std::filesystem;
using prefsfile::asJsonText;
using prefsfile::errnoText;
using prefsfile::ReadResult;

namespace {

// dump() throws on text that is not UTF-8. prefsfile::serialise dumps the same strict way, so one
// bad key let into the store would make it throw for all the values.
bool validUtf8(const std::string& key) {
    try {
        (void)nlohmann::json(key).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

// writer_ is built from path_, which works because path_ is declared before it. load() runs last,
// when the members it fills and the log it warns on are ready.
Prefs::Prefs(fs::path file, Log* log) : path_(std::move(file)), log_(log), writer_(path_) {
    load();
}

// flush() may write to the log, so the Log has to outlive the store.
Prefs::~Prefs() {
    flush();
}

fs::path Prefs::defaultPathFor(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute())
        return fs::path(xdgDataHome) / "hewn" / "prefs.json";
    // Without a usable home the path starts at the working directory:
    // "./.local/share/hewn/prefs.json".
    fs::path base = home && *home ? fs::path(home) : fs::path(".");
    return base / ".local" / "share" / "hewn" / "prefs.json";
}

std::string Prefs::notAFile(const fs::path& file) {
    struct stat st {};
    // A failed stat also gives the empty answer, so empty does not mean that a file exists.
    if (::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return prefsfile::describeNonRegular(st.st_mode);
}

fs::path Prefs::defaultPath() {
    return defaultPathFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// The fallback stands in for a missing key only; a stored 0 comes back as 0.
int32_t Prefs::getInt(std::string_view key, int32_t fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Prefs::setInt(const std::string& key, int32_t value) {
    if (!validUtf8(key)) {
        warn("prefs: key " + asJsonText(key) + " is not valid UTF-8 text; not stored");
        return;
    }
    auto [it, added] = values_.try_emplace(key, value);
    // `added` matters when a new key is set: try_emplace has already stored the value, so
    // comparing alone would see no change and the key would not be saved.
    if (added || it->second != value) {
        it->second = value;
        changed_.insert(key);
        dirty_ = true;
    }
    // Drops any pending addInt amount, even when the value stays the same, so the save treats the
    // key as plainly set. onSet is told of each accepted call, changed or not.
    added_.erase(key);
    if (onSet) onSet(key, value);
}

void Prefs::addInt(const std::string& key, int64_t delta) {
    if (!validUtf8(key)) {
        warn("prefs: key " + asJsonText(key) + " is not valid UTF-8 text; not stored");
        return;
    }
    int32_t& value = values_[key];
    // Summed in 64 bits, then held to the 32-bit range: 2147483640 plus 10 stops at 2147483647,
    // and the delta recorded is 7.
    const int64_t sum = std::clamp<int64_t>(int64_t{value} + delta, INT32_MIN, INT32_MAX);
    // What the store could not hold was not added.
    delta = sum - value;
    value = static_cast<int32_t>(sum);
    if (delta != 0) {
        // A key set since the last save stays a plain value: the file gets it as it is.
        if (!changed_.contains(key) || added_.contains(key)) added_[key] += delta;
        // Has to come after the test above, which reads changed_ as it was before this call. After
        // setInt to 20, adding 3 leaves a plain 23 with nothing in added_; with no setInt before
        // it, added_ holds the 3.
        changed_.insert(key);
        dirty_ = true;
    }
    if (onSet) onSet(key, value);
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::deleteAll() {
    values_.clear();
    changed_.clear();
    added_.clear();
    // Earlier pending changes are dropped with the values; changes made from here on are recorded
    // afresh beside this flag.
    cleared_ = true;
    dirty_ = true;
    if (onClear) onClear();
}

void Prefs::warn(const std::string& text) const {
    if (log_)
        log_->warning(text);
    else
        std::fprintf(stderr, "warning: %s\n", text.c_str());
}

void Prefs::load() {
    // Checked before opening: opening a device or a FIFO can already do something.
    std::string why = notAFile(path_);
    if (why.empty()) {
        fs::path target = prefsfile::followLinks(path_, why);
        // Saves put temp files beside the link's target, so that is the folder to sweep, not the
        // link's own.
        if (!target.empty()) prefsfile::removeStaleTemps(target);
        std::string text;
        ReadResult read = prefsfile::readWholeFile(path_, text, why);
        if (read == ReadResult::Missing) return;
        if (read == ReadResult::Ok) {
            // Parsed into a separate map, so a damaged file leaves values_ untouched.
            std::map<std::string, int32_t, std::less<>> parsed;
            auto damage = prefsfile::parseStore(text, parsed);
            if (!damage) {
                values_ = std::move(parsed);
                return;
            }
            why = *damage;
        }
        // NotAFile can still turn up here if the path was swapped after the first check; it then
        // joins the unusable case below.
        if (read != ReadResult::NotAFile) {
            setAsideDamaged(why);
            return;
        }
    }
    // Not ours to move or replace.
    unusable_ = why;
    warn("prefs: " + path_.string() + " " + why +
         ", not a preference file; it is left alone and nothing will be saved");
}

void Prefs::setAsideDamaged(const std::string& reason) {
    std::string loop;
    // The links are followed so that the damaged file itself is renamed, in its own folder, and
    // the link stays in place.
    fs::path file = prefsfile::followLinks(path_, loop);
    fs::path target;
    int err = file.empty() ? ELOOP : prefsfile::moveAside(file, target);
    if (err == 0) {
        setAside_ = target;
        warn("prefs: " + path_.string() + " is damaged (" + reason + "); kept as " +
             target.string() + ", starting from defaults");
        return;
    }
    warn("prefs: " + path_.string() + " is damaged (" + reason + ") and cannot be moved aside (" +
         errnoText(err) + "); starting from defaults, and it will not be replaced");
}

void Prefs::noteSaveFailure(const std::string& text) {
    // Tested before the flag is set: saveInBackground() can come here every frame, and only the
    // first call warns.
    if (!saveFailing_) warn("prefs: cannot save " + path_.string() + ": " + text);
    saveFailing_ = true;
}

PrefsChange Prefs::takeChange() {
    // std::exchange empties the pending records as they are handed over, so the next change starts
    // a new batch. From then on dirty() relies on the writer's pending().
    PrefsChange change{values_, std::exchange(changed_, {}), std::exchange(added_, {}), cleared_};
    cleared_ = false;
    dirty_ = false;
    return change;
}

void Prefs::passOnNotes() {
    for (auto& note : writer_.takeNotes()) {
        if (note.warning)
            warn(note.text);
        else if (log_)
            log_->info(note.text);
    }
    // Replaced only when the writer has a path to report, so the one found by load() is not lost.
    if (fs::path aside = writer_.setAside(); !aside.empty()) setAside_ = aside;
}

void Prefs::saveInBackground() {
    // Comes before the dirty test, so the outcome of an earlier save reaches the log even when
    // nothing has changed since.
    passOnNotes();
    if (!dirty_) return;
    if (!unusable_.empty()) {
        noteSaveFailure(path_.string() + " " + unusable_);
        return;
    }
    writer_.submit(takeChange());
}

bool Prefs::flush() {
    if (dirty_ && !unusable_.empty()) {
        // The change is not taken, so dirty_ stays true.
        noteSaveFailure(path_.string() + " " + unusable_);
        return false;
    }
    if (dirty_) writer_.submit(takeChange());
    // Called even with nothing new to submit, since a save from saveInBackground() may still be
    // under way. The notes are passed on afterwards so that they include this save's.
    bool ok = writer_.settle();
    passOnNotes();
    return ok;
}

}  // namespace hewn
