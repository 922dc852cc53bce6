// The preference file on disk: strict reading, setting damaged files aside, atomic replace, lock.
#pragma once

#include <sys/types.h>  // mode_t

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hewn::prefsfile {

using Values = std::map<std::string, int32_t, std::less<>>;

enum class ReadResult { Ok, Missing, Failed, NotAFile };

std::string errnoText(int err);
std::string asJsonText(std::string_view s);
std::string describeNonRegular(mode_t mode);
std::filesystem::path folderOf(const std::filesystem::path& file);

// The file a chain of symbolic links ends at (`file` itself when it is no link), so that a save
// replaces the link's target in its own folder and keeps the link. Empty, with `why`, on a loop.
std::filesystem::path followLinks(const std::filesystem::path& file, std::string& why);
// Reads the whole file; a FIFO or device must not block or flood the game.
ReadResult readWholeFile(const std::filesystem::path& path, std::string& text, std::string& why);
// Parses the text of a store; returns what is wrong with it, or nothing.
std::optional<std::string> parseStore(const std::string& text, Values& out);
std::string serialise(const Values& values);

// Moves a damaged file to the first free "<file>.damaged-N"; returns 0 or an errno.
int moveAside(const std::filesystem::path& file, std::filesystem::path& target);
// Removes temp files left by saving processes that died mid-save.
void removeStaleTemps(const std::filesystem::path& file);
// Temp file beside `file`, fsync, rename over it, fsync of the folder. On failure the old file
// is untouched and `why` says what went wrong.
bool replaceAtomically(const std::filesystem::path& file, const std::string& text,
                       std::string& why);

// An advisory lock on "<file>.lock" beside the file, held while the object lives, so that two
// copies of the game never interleave their read-merge-replace of one store.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Empty when the lock is held, else why it could not be taken.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace hewn::prefsfile
