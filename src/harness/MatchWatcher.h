// Watches the match from outside: notices each end panel, prints the result and the final
// board, and (for --matches) leaves the panel the way a player would.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace hewn {
class GameObject;
}

#include "bot/Finger.h"
#include "platform/core/EngineSystem.h"

namespace hewn::app {

struct BoardRow {
    int row;
    std::string name;
    int points;
};

class MatchWatcher : public EngineSystem {
  public:
    // With HEWN_MATCH_RSS set in the environment, each result also goes to stderr with the
    // process's resident memory (soak runs compare them).
    MatchWatcher(int matches, bool leavePanels, std::FILE* out);
    void endFrame(Engine& engine) override;
    void sceneLoaded(Engine&) override { reset(); }

    int finished() const { return finished_; }
    // Where results go; null keeps them quiet (benchmarks).
    void setOutput(std::FILE* out) { out_ = out; }
    bool done() const { return matches_ > 0 && finished_ >= matches_; }
    // Keys or a pad: the panels are left with Enter or A on the control in focus, never a tap.
    void setDevice(BotDevice d) { device_ = d; }

  private:
    void reset();
    void report(Engine& engine, bool win);
    void leavePanel(Engine& engine, bool win);
    void confirmFocused(Engine& engine, GameObject& panel);
    void reportMemory() const;

    int matches_;
    bool leavePanels_;
    std::FILE* out_;
    int finished_ = 0;
    bool reported_ = false;
    double panelSince_ = -1;
    bool claimed_ = false;
    // After the last match: the manager whose end panel the bot leaves, so that the run ends
    // once the reward is paid and the next scene is up.
    const void* lastManager_ = nullptr;
    double lastSince_ = -1;
    bool logMemory_ = false;
    BotDevice device_ = BotDevice::Touch;
    double lastConfirm_ = -1;
};

// Resident and peak resident memory of this process in kB (VmRSS, VmHWM), 0 when unknown.
long residentKb();
long peakResidentKb();

// The final ranking: highest points first, equal points in row order.
std::vector<BoardRow> finalBoard();

}  // namespace hewn::app
