// Debug log fan-out.
#include "platform/debug/Log.h"

#include <cstdio>

namespace hewn {

void Log::write(LogLevel level, std::string_view text) {
    std::string line(text);
    // Kept at its full size from the first line: a frame's short lines then allocate nothing.
    if (history_.capacity() < kKept) history_.reserve(kKept);
    if (history_.size() >= kKept) history_.erase(history_.begin(), history_.begin() + kKept / 2);
    history_.push_back(line);
    if (echo_ || level != LogLevel::Info) {
        const char* tag = level == LogLevel::Error     ? "error: "
                          : level == LogLevel::Warning ? "warning: "
                                                       : "";
        std::fprintf(stderr, "%s%s\n", tag, line.c_str());
    }
    for (auto& s : sinks_) s(level, line);
}

bool Log::contains(std::string_view text) const {
    for (auto& l : history_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace hewn
