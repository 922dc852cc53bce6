// Runs the hewn binary the way a player or CI does, and reads back what it printed and traced.
#pragma once

#include <sys/wait.h>  // WIFEXITED, WEXITSTATUS

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>  // trace lines
#include <sstream>
#include <string>
#include <vector>

namespace hewn::test {

struct HewnRun {
    int status = -1;  // the exit code, -1 when it did not exit normally
    std::string out;  // stdout and stderr
};

inline HewnRun runHewn(const std::string& args) {
    std::string cmd = std::string(HEWN_BINARY) + " " + args + " 2>&1";
    HewnRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Every trace line as JSON; a line that does not parse is kept as a discarded value.
inline std::vector<nlohmann::json> readTrace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

inline bool isEvent(const nlohmann::json& e, const char* ev) {
    return e.is_object() && e.value("ev", "") == ev;
}

// The winner rule on a ranked board (highest first): the player (row 0) wins only when it leads
// with at least one point; a tie for the lead ranks it first.
inline bool playerWins(const nlohmann::json& board) {
    return !board.empty() && board[0]["row"] == 0 && board[0]["points"].get<int>() >= 1;
}

}  // namespace hewn::test
