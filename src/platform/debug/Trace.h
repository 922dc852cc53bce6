// The run's trace: one JSON object per line, {"t": game seconds, "f": frame, "ev": kind, ...}.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace hewn {

class FrameProfiler;

// Text that is already JSON (a list or an object), written as it is.
struct RawJson {
    std::string text;
};

using TraceValue = std::variant<int64_t, double, bool, std::string, RawJson>;

struct TraceField {
    std::string_view key;
    TraceValue value;
    TraceField(std::string_view k, int v) : key(k), value(int64_t{v}) {}
    TraceField(std::string_view k, int64_t v) : key(k), value(v) {}
    TraceField(std::string_view k, uint64_t v) : key(k), value(static_cast<int64_t>(v)) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, float v) : key(k), value(static_cast<double>(v)) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
    TraceField(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
    TraceField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
    TraceField(std::string_view k, RawJson v) : key(k), value(std::move(v)) {}
};

// JSON string literal for s, quotes included.
std::string jsonQuote(std::string_view s);

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool open(const std::string& path);
    void close();
    bool enabled() const { return file_ != nullptr; }
    void setClock(double t, uint64_t frame) {
        t_ = t;
        f_ = frame;
    }
    void event(std::string_view ev, std::initializer_list<TraceField> fields = {});
    void flush();
    uint64_t lines() const { return lines_; }
    // Charges the time spent writing lines to the profiler's Trace cost (benchmarks).
    void setProfiler(FrameProfiler* profiler) { profiler_ = profiler; }

  private:
    std::FILE* file_ = nullptr;
    std::string buf_;
    double t_ = 0;
    uint64_t f_ = 0;
    uint64_t lines_ = 0;
    FrameProfiler* profiler_ = nullptr;
};

}  // namespace hewn
