// The preference store's writer thread: ordered, merged, atomic saves, failures kept for retry.
#include "platform/content/PrefsWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace hewn {

namespace fs = std::filesystem;

void PrefsChange::append(PrefsChange&& later) {
    if (later.cleared) {
        *this = std::move(later);
        return;
    }
    // A count added to twice adds both; one the later change set is a plain value; a plain
    // value stays plain, the later change's value is its newest.
    for (const std::string& key : later.keys) {
        auto add = later.added.find(key);
        if (add == later.added.end())
            added.erase(key);
        else if (!keys.contains(key) || added.contains(key))
            added[key] += add->second;
    }
    values = std::move(later.values);
    keys.merge(later.keys);
}

PrefsWriter::~PrefsWriter() {
    settle();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PrefsWriter::submit(PrefsChange change) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queued_)
        queued_->append(std::move(change));
    else
        queued_ = std::move(change);
#ifdef __EMSCRIPTEN__
    // One thread in the browser: the save happens here.
    writeNext(lock);
#else
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    lock.unlock();
    wake_.notify_all();
#endif
}

bool PrefsWriter::settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (failed_ && !queued_) retry_ = true;
#ifdef __EMSCRIPTEN__
    if (queued_ || retry_) writeNext(lock);
#else
    if (retry_ && !thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
    idle_.wait(lock, [this] { return !busy_ && !queued_ && !retry_; });
#endif
    return !failed_;
}

bool PrefsWriter::failing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failing_;
}

bool PrefsWriter::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_ || failed_ || busy_;
}

std::vector<PrefsWriter::Note> PrefsWriter::takeNotes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(notes_, {});
}

fs::path PrefsWriter::setAside() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return setAside_;
}

void PrefsWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        auto ready = [this] { return stop_ || queued_ || retry_; };
        // A failed save is tried again a second later even when nothing else changes.
        if (failed_) {
            if (!wake_.wait_for(lock, std::chrono::seconds(1), ready)) retry_ = true;
        } else {
            wake_.wait(lock, ready);
        }
        if (stop_ && !queued_ && !retry_) return;
        writeNext(lock);
    }
}

// Called with the lock held; writes with it released.
void PrefsWriter::writeNext(std::unique_lock<std::mutex>& lock) {
    PrefsChange work = failed_ ? std::move(*failed_) : PrefsChange{};
    bool hadFailed = failed_.has_value();
    failed_.reset();
    if (queued_) {
        if (hadFailed)
            work.append(std::move(*queued_));
        else
            work = std::move(*queued_);
    }
    queued_.reset();
    retry_ = false;
    busy_ = true;
    lock.unlock();
    std::string why;
    bool ok = write(work, why);
    lock.lock();
    busy_ = false;
    if (ok) {
        if (failing_) notes_.push_back({false, "prefs: saved " + path_.string() + " again"});
        failing_ = false;
    } else {
        // Only the first failure in a row is told; later ones would flood the log.
        if (!failing_)
            notes_.push_back({true, "prefs: cannot save " + path_.string() + ": " + why});
        failing_ = true;
        if (queued_) work.append(std::move(*queued_));
        queued_.reset();
        failed_ = std::move(work);
    }
    idle_.notify_all();
}

bool PrefsWriter::write(const PrefsChange& change, std::string& why) {
    fs::path file = prefsfile::followLinks(path_, why);
    if (file.empty()) return false;
    prefsfile::FileLock lock(file);
    if (!lock.error().empty()) {
        why = lock.error();
        return false;
    }
    prefsfile::Values merged;
    if (!merge(file, change, merged, why)) return false;
    return prefsfile::replaceAtomically(file, prefsfile::serialise(merged), why);
}

// What the file should hold: its current values with this store's changes laid over them. A
// missing or damaged file (the damaged one set aside first) gives this store's own values.
bool PrefsWriter::merge(const fs::path& file, const PrefsChange& change, prefsfile::Values& merged,
                        std::string& why) {
    using prefsfile::ReadResult;
    std::string text;
    ReadResult read = prefsfile::readWholeFile(file, text, why);
    if (read == ReadResult::NotAFile) {
        why = file.string() + " " + why;
        return false;
    }
    if (read == ReadResult::Ok) {
        auto damage = prefsfile::parseStore(text, merged);
        if (!damage) {
            if (change.cleared) merged.clear();
            for (const std::string& key : change.keys) {
                auto add = change.added.find(key);
                auto there = merged.find(key);
                if (add == change.added.end() || there == merged.end()) {
                    merged[key] = change.values.at(key);
                    continue;
                }
                // Another copy's change to the count stays; this one's is added to it.
                there->second = static_cast<int32_t>(
                    std::clamp<int64_t>(int64_t{there->second} + add->second, 0, INT32_MAX));
            }
            why.clear();
            return true;
        }
        why = *damage;
    }
    merged = change.values;
    if (read == ReadResult::Missing) {
        why.clear();
        return true;
    }
    fs::path target;
    int err = prefsfile::moveAside(file, target);
    if (err == ENOENT) return true;  // someone removed it meanwhile: nothing left to protect
    if (err != 0) {
        why = "the damaged file is still in the way: " + prefsfile::errnoText(err);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    setAside_ = target;
    notes_.push_back(
        {false, "prefs: damaged " + path_.string() + " (" + why + ") kept as " + target.string()});
    why.clear();
    return true;
}

}  // namespace hewn
