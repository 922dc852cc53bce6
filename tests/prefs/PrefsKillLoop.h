// Kills a process in the middle of its save loop and checks that the file it leaves loads cleanly.
#pragma once

#include <signal.h>
#include <sys/prctl.h>  // PR_SET_PDEATHSIG: the writer must not outlive its parent
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/content/Prefs.h"
#include "platform/debug/Log.h"

namespace hewn::test {

class PrefsKillLoop {
  public:
    // Besides "level", the writer stores this many more keys with the same value on every save,
    // so a file mixing two saves, or a torn one, shows.
    static constexpr int kExtraKeys = 40;

    PrefsKillLoop(std::filesystem::path file, uint32_t seed, int maxDelayMicros = 3000)
        : file_(std::move(file)), random_(seed), delay_(0, maxDelayMicros) {}

    // One round: start a writer, let it run for a seeded random while, SIGKILL it, then load
    // what it left. Returns an empty text when the file loaded cleanly, else what went wrong.
    std::string killOnce() {
        int delay = delay_(random_);
        pid_t child = ::fork();
        if (child < 0) return "fork failed";
        if (child == 0) runWriter();
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return "the writer ended on its own (status " + std::to_string(status) + ")";
        return checkFile();
    }

    int32_t lastValue() const { return last_; }

  private:
    static std::string extraKey(int i) { return "filler" + std::to_string(i); }

    [[noreturn]] void runWriter() {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        Prefs prefs(file_);
        int32_t value = prefs.getInt("level");
        for (int round = 0; round < 10'000'000; ++round) {
            ++value;
            prefs.setInt("level", value);
            for (int i = 0; i < kExtraKeys; ++i) prefs.setInt(extraKey(i), value);
            prefs.flush();
        }
        ::_exit(0);
    }

    std::string checkFile() {
        Log log;
        Prefs prefs(file_, &log);
        if (!log.history().empty()) return "loading warned: " + log.history().front();
        if (!prefs.setAside().empty()) return "the file was set aside";
        int32_t value = prefs.getInt("level");
        if (value < last_)
            return "level went back from " + std::to_string(last_) + " to " + std::to_string(value);
        for (int i = 0; value > 0 && i < kExtraKeys; ++i)
            if (prefs.getInt(extraKey(i)) != value) return "the file mixes two saves";
        for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path()))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                return "a stale temp file was left: " + entry.path().string();
        last_ = value;
        return {};
    }

    std::filesystem::path file_;
    std::mt19937 random_;
    std::uniform_int_distribution<int> delay_;
    int32_t last_ = 0;
};

}  // namespace hewn::test
