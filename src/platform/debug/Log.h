// The debug log: short plain texts from the game, mirrored to stderr and the trace.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hewn {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Sinks see every line; the trace and stderr are sinks.
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    void setEcho(bool echo) { echo_ = echo; }
    // The last lines, for tests and the end-of-run summary.
    const std::vector<std::string>& history() const { return history_; }
    bool contains(std::string_view text) const;
    void clearHistory() { history_.clear(); }

  private:
    static constexpr size_t kKept = 4096;
    std::vector<Sink> sinks_;
    std::vector<std::string> history_;
    bool echo_ = false;
};

}  // namespace hewn
