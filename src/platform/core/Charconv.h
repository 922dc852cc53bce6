// std::to_chars and std::from_chars for floating point, which emscripten's libc++ lacks (it has
// only the integer ones); the standard library's own wherever it has them.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace hewn {

// Whole text as a number, like from_chars: no sign-less leading space, no trailing text.
inline bool parseFloatingPoint(std::string_view s, double& out) {
#if defined(__EMSCRIPTEN__)
    if (s.empty() || s.front() == ' ' || s.front() == '+' || s.front() == '\t') return false;
    std::string text(s);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    out = v;
    return true;
#else
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
#endif
}

// The shortest text that reads back as the same float ("150", "77.5").
inline std::string shortestText(float v) {
    char buf[32];
#if defined(__EMSCRIPTEN__)
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
#else
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
#endif
}

}  // namespace hewn
