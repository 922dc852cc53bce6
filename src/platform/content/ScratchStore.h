// A preference file of a run's own, in a fresh temporary folder removed when the run ends, so
// that headless and bot runs never touch the player's progress.
#pragma once

#include <filesystem>

namespace hewn {

class ScratchStore {
  public:
    // Throws std::runtime_error when no temporary folder can be made.
    ScratchStore();
    ~ScratchStore();
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    std::filesystem::path file() const { return folder_ / "prefs.json"; }

  private:
    std::filesystem::path folder_;
};

}  // namespace hewn
