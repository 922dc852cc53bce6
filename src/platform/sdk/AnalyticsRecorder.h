// The game-analytics SDK: initialisation and progression events. The local stand-in appends
// each event to a JSON-lines file beside the preference file and to the trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace hewn {

class Engine;

enum class ProgressionStatus { Start, Fail, Complete };

// "start", "fail", "complete".
const char* progressionStatusName(ProgressionStatus status);

struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::Start;
    std::string progression01;
};

class AnalyticsRecorder : public EngineSystem {
  public:
    // The log file goes into `folder`; empty means beside the engine's preference file, or no
    // file when the engine has none.
    explicit AnalyticsRecorder(Engine& engine, std::filesystem::path folder = {});
    ~AnalyticsRecorder() override;
    AnalyticsRecorder(const AnalyticsRecorder&) = delete;
    AnalyticsRecorder& operator=(const AnalyticsRecorder&) = delete;

    // Its keys come from its own settings, so it takes no arguments.
    void initialize();
    bool initialized() const;
    // Events sent before initialize() are dropped with a warning, as the SDK does.
    void addProgressionEvent(ProgressionStatus status, const std::string& progression01);

    // Every event sent since creation, for diagnostics and tests.
    std::vector<ProgressionEvent> events() const;
    // Where events are appended ("" when there is no file).
    std::filesystem::path logFile() const;

    static constexpr const char* kLogFileName = "analytics.jsonl";

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hewn
