// The run's trace: one JSON object per line, {"t": game seconds, "f": frame, "ev": kind, ...}.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace hewn {

class FrameProfiler;

// Text that is already JSON (a list or an object), written as it is.
struct RawJson {
    std::string_view text;
};

// Fields see their texts, never copy them: an event's fields are written before the call that
// names them returns, and a line then allocates nothing.
using TraceValue = std::variant<int64_t, double, bool, std::string_view, RawJson>;

struct TraceField {
    std::string_view key;
    TraceValue value;
    TraceField(std::string_view k, int v) : key(k), value(int64_t{v}) {}
    TraceField(std::string_view k, int64_t v) : key(k), value(v) {}
    TraceField(std::string_view k, uint64_t v) : key(k), value(static_cast<int64_t>(v)) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, float v) : key(k), value(static_cast<double>(v)) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
    TraceField(std::string_view k, const std::string& v) : key(k), value(std::string_view(v)) {}
    TraceField(std::string_view k, std::string_view v) : key(k), value(v) {}
    TraceField(std::string_view k, RawJson v) : key(k), value(v) {}
};

// JSON string literal for s, quotes included.
std::string jsonQuote(std::string_view s);
void appendQuoted(std::string& out, std::string_view s);

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool open(const std::string& path);
    // False when any write, flush or the close itself failed (a full disk): the trace is cut.
    bool close();
    bool enabled() const { return file_ != nullptr; }
    // A write, flush or close failed; error() says what the system reported.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Called once, at the first failure, with error(); the owner of the run hears of it even
    // when the trace fails as the engine goes (its close).
    std::function<void(const std::string&)> onFailure;
    // Written out whenever a new frame starts (a window), so a crash keeps what came before.
    void setFlushEachFrame(bool on) { flushEachFrame_ = on; }
    void setClock(double t, uint64_t frame) {
        if (frame != f_ && flushEachFrame_) flush();
        t_ = t;
        f_ = frame;
    }
    void event(std::string_view ev, std::initializer_list<TraceField> fields = {});
    // False when the lines could not be written.
    bool flush();
    uint64_t lines() const { return lines_; }
    // Charges the time spent writing lines to the profiler's Trace cost (benchmarks).
    void setProfiler(FrameProfiler* profiler) { profiler_ = profiler; }

  private:
    void fail(const char* what);

    std::FILE* file_ = nullptr;
    std::string buf_;
    std::string error_;
    bool flushEachFrame_ = false;
    double t_ = 0;
    uint64_t f_ = 0;
    uint64_t lines_ = 0;
    FrameProfiler* profiler_ = nullptr;
};

}  // namespace hewn
