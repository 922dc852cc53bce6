// The folders content is read from: the shipped folder, and an optional overlay of a few files
// laid over it (a tool's or a test's edits) that is read first.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hewn {

class AssetRoots {
  public:
    // An overlay file "<path>.removed" hides the shipped file at <path>.
    static constexpr std::string_view kRemoved = ".removed";

    AssetRoots() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): one folder is the usual case
    AssetRoots(std::filesystem::path shipped, std::filesystem::path overlay = {});

    const std::filesystem::path& shipped() const { return shipped_; }
    const std::filesystem::path& overlay() const { return overlay_; }

    // Relative, slash separated, without "..": nothing outside the folders.
    static bool validName(std::string_view rel, std::string* why = nullptr);

    // The file behind a relative path ("fonts/DejaVuSans.ttf"): the overlay's when it has one,
    // else the shipped one; where neither has it, where it would be shipped. Empty for a name
    // that is not valid, so nothing outside the folders is ever opened.
    std::filesystem::path file(std::string_view rel) const;
    bool hasFile(std::string_view rel) const;
    bool hasFolder(std::string_view rel) const;

    // The relative paths of the files in a folder ("" is the top), both folders together, the
    // removed ones left out; sorted. Below it too when `recursive`.
    std::vector<std::string> list(std::string_view folder, bool recursive = false) const;

  private:
    std::filesystem::path shipped_;
    std::filesystem::path overlay_;
};

}  // namespace hewn
