// Trace writer: buffered JSON lines, flushed in large blocks and at close.
#include "platform/debug/Trace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/debug/FrameProfiler.h"

namespace hewn {

std::string jsonQuote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    appendQuoted(out, s);
    return out;
}

void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

namespace {
// Open traces, flushed by exit() too: a library that ends the process (Xlib when the display
// goes away) must not lose what is buffered.
std::mutex& openMutex() {
    static std::mutex m;
    return m;
}
std::vector<Trace*>& openTraces() {
    static std::vector<Trace*> traces;
    return traces;
}
void flushOpenTraces() {
    std::lock_guard<std::mutex> lock(openMutex());
    for (Trace* t : openTraces()) t->flush();
}

void appendInteger(std::string& out, int64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void appendNumber(std::string& out, double v) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Shortest form that reads back the same; keeps traces byte-identical across runs.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    out += buf;
}
}  // namespace

Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path) {
    // Reopening flushes and unlists the earlier file first, so a trace is not listed twice.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    // The lists exist before the handler is registered, so they outlive it at exit.
    openMutex();
    openTraces();
    // A static initializer runs once, so the handler is registered once however many traces are
    // opened.
    static const bool registered = std::atexit(flushOpenTraces) == 0;
    (void)registered;
    std::lock_guard<std::mutex> lock(openMutex());
    openTraces().push_back(this);
    return true;
}

bool Trace::close() {
    if (!file_) return !failed();
    {
        std::lock_guard<std::mutex> lock(openMutex());
        auto& all = openTraces();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    flush();
    if (std::fclose(file_) != 0 && !failed()) fail("close");
    file_ = nullptr;
    return !failed();
}

void Trace::fail(const char* what) {
    if (failed()) return;
    error_ = std::string(what) + ": " + std::strerror(errno);
    if (onFailure) onFailure(error_);
}

bool Trace::flush() {
    if (!file_ || buf_.empty()) return !failed();
    ProfileScope p(profiler_, FrameCost::Trace);
    // A trace that lost lines stays cut: what follows would not read as a whole.
    if (!failed()) {
        errno = 0;
        if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
            fail("write");
        else if (std::fflush(file_) != 0)
            fail("write");
    }
    buf_.clear();
    return !failed();
}

void Trace::event(std::string_view ev, std::initializer_list<TraceField> fields) {
    if (!file_) return;
    ProfileScope p(profiler_, FrameCost::Trace);
    buf_ += "{\"t\":";
    char tb[32];
    std::snprintf(tb, sizeof tb, "%.4f", t_);
    buf_ += tb;
    buf_ += ",\"f\":";
    appendInteger(buf_, static_cast<int64_t>(f_));
    buf_ += ",\"ev\":";
    // Straight into the buffer, which keeps its room: a line allocates nothing.
    appendQuoted(buf_, ev);
    for (const TraceField& f : fields) {
        buf_ += ',';
        appendQuoted(buf_, f.key);
        buf_ += ':';
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int64_t>)
                    appendInteger(buf_, v);
                else if constexpr (std::is_same_v<V, double>)
                    appendNumber(buf_, v);
                else if constexpr (std::is_same_v<V, bool>)
                    buf_ += v ? "true" : "false";
                else if constexpr (std::is_same_v<V, std::string_view>)
                    appendQuoted(buf_, v);
                else
                    buf_ += v.text;
            },
            f.value);
    }
    buf_ += "}\n";
    ++lines_;
    if (buf_.size() > (1u << 16)) flush();
}

}  // namespace hewn
