// The preference file on disk: strict reading, setting damaged files aside, atomic replace, lock.
#include "platform/content/PrefsFile.h"

#include <fcntl.h>     // open flags
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat
#include <unistd.h>    // write, fsync, close, link

#include <cerrno>
#include <climits>
#include <csignal>  // kill(pid, 0): is the owner of a temp file still running
#include <cstdio>   // renameat2, RENAME_NOREPLACE
#include <cstdlib>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>  // parser behind the strict reader, and the writer
#include <set>
#include <system_error>

namespace hewn::prefsfile {

namespace fs = std::filesystem;

namespace {

// Held by a save while its temp file exists, and by the sweep for stale temp files: a store
// opened while another store of this process is saving must not take that save's temp file
// (same pid) for a dead one.
std::mutex& tempFilesMutex() {
    static std::mutex m;
    return m;
}

constexpr int kFormatVersion = 1;
// Far beyond any real store; a bigger file is not ours.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr const char* kTempInfix = ".tmp-";
constexpr const char* kDamagedInfix = ".damaged-";

// The parser quotes the bytes it choked on; keep the log line plain text.
std::string printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Reads the stored format and nothing else: an object with "version" 1 and "values", an object
// of distinct keys with 32-bit integers. The first thing that does not fit stops the parse and
// says what and where.
class StrictPrefsReader : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::map<std::string, int32_t, std::less<>> values;
    std::optional<int64_t> version;
    std::string error;

    bool null() override { return fail("null"); }
    bool boolean(bool) override { return fail("a boolean"); }
    bool number_integer(number_integer_t v) override { return integer(v, std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return outOfRange(std::to_string(v));
        return integer(static_cast<int64_t>(v), std::to_string(v));
    }
    bool number_float(number_float_t, const string_t& text) override {
        if (text.find_first_of(".eE") == string_t::npos) return outOfRange(text);
        return fail("a fraction (" + text + ")");
    }
    bool string(string_t&) override { return fail("a string"); }
    bool binary(binary_t&) override { return fail("binary data"); }
    bool start_array(std::size_t) override { return fail("a list"); }
    bool end_array() override { return false; }

    bool start_object(std::size_t) override {
        if (level_ == Level::Outside) {
            level_ = Level::Top;
            return true;
        }
        if (level_ == Level::Top && member_ == "values") {
            level_ = Level::Values;
            return true;
        }
        return fail("an object");
    }
    bool end_object() override {
        level_ = level_ == Level::Values ? Level::Top : Level::Done;
        return true;
    }
    bool key(string_t& k) override {
        auto& seen = level_ == Level::Top ? topKeys_ : valueKeys_;
        if (!seen.insert(k).second) return stop("duplicate key " + asJsonText(k));
        member_ = k;
        if (level_ == Level::Top && k != "version" && k != "values")
            return stop("unknown member " + asJsonText(k));
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep where and what.
        std::string what = e.what();
        auto tag = what.find("] ");
        if (error.empty())
            error = printable(tag == std::string::npos ? what : what.substr(tag + 2));
        return false;
    }

  private:
    enum class Level { Outside, Top, Values, Done };

    bool integer(int64_t v, const std::string& text) {
        if (level_ == Level::Top && member_ == "version") {
            if (v != kFormatVersion) return stop("unsupported version " + text);
            version = v;
            return true;
        }
        if (level_ != Level::Values) return fail("a number");
        if (v < INT32_MIN || v > INT32_MAX) return outOfRange(text);
        values[member_] = static_cast<int32_t>(v);
        return true;
    }
    bool outOfRange(const std::string& text) {
        if (level_ != Level::Values) return fail("a number");
        return stop("value of " + asJsonText(member_) + " is " + text + ", outside 32 bits");
    }
    // A value of the wrong kind where it stands.
    bool fail(const std::string& what) {
        if (level_ == Level::Outside) return stop("the file holds " + what + ", not an object");
        if (level_ == Level::Values)
            return stop("value of " + asJsonText(member_) + " is " + what + ", not an integer");
        return stop("member " + asJsonText(member_) + " is " + what);
    }
    bool stop(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    Level level_ = Level::Outside;
    std::string member_;
    std::set<std::string> topKeys_;
    std::set<std::string> valueKeys_;
};

// Renames from → to unless `to` exists; returns 0 or an errno. Never replaces anything.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
    // The browser's in-memory file system has neither renameat2 nor hard links, and only this
    // thread uses it: looking first cannot race.
    if (::access(to.c_str(), F_OK) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The filesystem cannot do it in one step: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
#endif
}

bool syncFolder(const fs::path& folder, std::string& why) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open folder " + folder.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some filesystems cannot sync folders
    if (!ok) why = "cannot sync folder " + folder.string() + ": " + errnoText(errno);
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Owner pid of "<name>.tmp-<pid>-XXXXXX", or 0 when the entry is not one of our temp files.
pid_t tempOwner(const std::string& entry, const std::string& name) {
    std::string prefix = name + kTempInfix;
    if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* digits = entry.c_str() + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0 || pid > INT_MAX) return 0;
    return static_cast<pid_t>(pid);
}

bool processAlive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string asJsonText(std::string_view s) {
    return nlohmann::json(std::string(s))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parses the text of a store; returns what is wrong with it, or nothing.
std::optional<std::string> parseStore(const std::string& text,
                                      std::map<std::string, int32_t, std::less<>>& out) {
    if (text.empty()) return "the file is empty";
    if (auto nul = text.find('\0'); nul != std::string::npos)
        return "NUL byte at offset " + std::to_string(nul);
    StrictPrefsReader reader;
    bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true);
    if (!ok) return reader.error.empty() ? std::string("unreadable JSON") : reader.error;
    if (!reader.version) return std::string("no \"version\" member");
    out = std::move(reader.values);
    return std::nullopt;
}

std::string describeNonRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// Reads the whole file; a FIFO or device must not block or flood the game.
ReadResult readWholeFile(const fs::path& path, std::string& text, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        why = "cannot be read: " + errnoText(errno);
        return ReadResult::Failed;
    }
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        why = "cannot be read: " + errnoText(errno);
        result = ReadResult::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        why = describeNonRegular(st.st_mode);
        result = ReadResult::NotAFile;
    } else if (st.st_size > kMaxFileBytes) {
        why = "the file is " + std::to_string(st.st_size) + " bytes, far too large";
        result = ReadResult::Failed;
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot be read: " + errnoText(errno);
                result = ReadResult::Failed;
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    return result;
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Moves a damaged file to the first free "<file>.damaged-N"; returns 0 or an errno.
int moveAside(const fs::path& file, fs::path& target) {
    std::string base = file.string() + kDamagedInfix;
    int err = EEXIST;
    for (int n = 1; err == EEXIST && n <= 100000; ++n) {
        target = base + std::to_string(n);
        err = renameNoReplace(file, target);
    }
    return err;
}

// Temp files left by saving processes that died mid-save (crash, power loss, SIGKILL).
void removeStaleTemps(const fs::path& file) {
    std::error_code ec;
    std::lock_guard<std::mutex> lock(tempFilesMutex());
    std::string name = file.filename().string();
    for (const auto& entry : fs::directory_iterator(folderOf(file), ec)) {
        pid_t owner = tempOwner(entry.path().filename().string(), name);
        // Our own pid too: no save of this process is under way (see tempFilesMutex), so such
        // a file is from a previous process that had the same pid.
        if (owner != 0 && (owner == ::getpid() || !processAlive(owner)))
            fs::remove(entry.path(), ec);
    }
}

std::string serialise(const std::map<std::string, int32_t, std::less<>>& values) {
    nlohmann::ordered_json doc;
    doc["version"] = kFormatVersion;
    doc["values"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) doc["values"][key] = value;
    return doc.dump(2) + "\n";
}

fs::path followLinks(const fs::path& file, std::string& why) {
    fs::path at = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            why = "cannot read the link " + at.string() + ": " + ec.message();
            return {};
        }
        at = next.is_absolute() ? next : folderOf(at) / next;
    }
    why = "the links from " + file.string() + " go round in a loop";
    return {};
}

bool replaceAtomically(const fs::path& file, const std::string& text, std::string& why) {
    fs::path folder = folderOf(file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        why = "cannot create folder " + folder.string() + ": " + ec.message();
        return false;
    }
    std::lock_guard<std::mutex> lock(tempFilesMutex());
    std::string tmpl = file.string() + kTempInfix + std::to_string(::getpid()) + "-XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot create a temp file in " + folder.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = writeAll(fd, text);
    if (!ok) why = "cannot write " + tmpl + ": " + errnoText(errno);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = "cannot sync " + tmpl + ": " + errnoText(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = "cannot close " + tmpl + ": " + errnoText(errno);
    }
    if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) {
        ok = false;
        why = "cannot replace it: " + errnoText(errno);
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // The new name only survives a power cut once the folder itself is on disk.
    return syncFolder(folder, why);
}

FileLock::FileLock(const fs::path& file) {
    fs::path lock = file.string() + ".lock";
    std::error_code ec;
    fs::create_directories(folderOf(file), ec);
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot open the lock file " + lock.string() + ": " + errnoText(errno);
        return;
    }
#ifndef __EMSCRIPTEN__  // one copy per browser tab's own file system: nothing to lock against
    int rc = 0;
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        error_ = "cannot lock " + lock.string() + ": " + errnoText(errno);
        ::close(fd_);
        fd_ = -1;
    }
#endif
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace hewn::prefsfile
