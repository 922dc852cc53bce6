// The game-analytics SDK: initialisation and progression events. The local stand-in appends
// each event to a JSON-lines file beside the preference file and to the trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/EngineSystem.h"

namespace hewn {

class Engine;

enum class GAProgressionStatus { Start, Fail, Complete };

// "start", "fail", "complete".
const char* progressionStatusName(GAProgressionStatus status);

struct ProgressionEvent {
    GAProgressionStatus status = GAProgressionStatus::Start;
    std::string progression01;
};

class GameAnalytics : public EngineSystem {
  public:
    // The log file goes into `folder`; empty means beside the engine's preference file, or no
    // file when the engine has none.
    explicit GameAnalytics(Engine& engine, std::filesystem::path folder = {});
    ~GameAnalytics() override;
    GameAnalytics(const GameAnalytics&) = delete;
    GameAnalytics& operator=(const GameAnalytics&) = delete;

    // Its keys come from its own settings, so it takes no arguments.
    void initialize();
    bool initialized() const;
    // Events sent before initialize() are dropped with a warning, as the SDK does.
    void addProgressionEvent(GAProgressionStatus status, const std::string& progression01);

    // Every event sent since creation, for diagnostics and tests.
    std::vector<ProgressionEvent> events() const;
    // Where events are appended ("" when there is no file).
    std::filesystem::path logFile() const;

    static constexpr const char* kLogFileName = "analytics.jsonl";

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

GameAnalytics& addGameAnalytics(Engine& engine, std::filesystem::path folder = {});

}  // namespace hewn
