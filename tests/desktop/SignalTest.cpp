// Stopping hewn from outside (a session ending, Ctrl+C): the run ends as a quit does, with
// the progress it made kept in the preference file and the trace closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/content/Prefs.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Forks and runs the binary with the given arguments, returning the child's pid at once, or -1
// when fork fails. The caller owns the child and has to collect it with waitpid.
pid_t startHewn(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(HEWN_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(HEWN_BINARY, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which a plain exit would run and flush a second time.
        _exit(127);
    }
    return pid;
}

// Opens the file afresh on each call, so polling sees what the other process has written since.
int storedUpgrade(const std::filesystem::path& prefs) {
    if (!std::filesystem::exists(prefs)) return 0;
    return Prefs(prefs).getInt("pricelevel");
}

}  // namespace

TEST(Signals, ProgressAndTheTraceSurviveTermAndInterrupt) {
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir dir;
        const auto prefs = dir.path / "prefs.json";
        const auto trace = dir.path / "trace.jsonl";
        const auto input = dir.path / "buy.jsonl";
        {
            Prefs store(prefs);
            store.setInt("price", 1000);
            store.flush();
        }
        // An upgrade bought once the cards take taps: progress the store has to keep.
        std::ofstream(input) << R"({"t":3,"do":"click","path":"Canvas/Cards/Income"})"
                             << "\n";
        // The run length is huge so that the signal, not the time limit, ends the run.
        pid_t pid = startHewn({"--headless", "--seconds", "100000", "--prefs", prefs.string(),
                               "--trace", trace.string(), "--input", input.string()});
        // Has to come before kill: a pid of -1 there would signal every process the user may
        // signal.
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // On a timeout the loop just ends: the child is still signalled and collected, and the
        // upgrade check below fails.
        while (storedUpgrade(prefs) != 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status))
            << "signal " << sig << " killed the run instead of ending it";
        // The shell's convention for a signal: 143 for SIGTERM (15), 130 for SIGINT (2).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);

        Prefs kept(prefs);
        EXPECT_EQ(kept.getInt("pricelevel"), 1) << "signal " << sig;
        EXPECT_LT(kept.getInt("price"), 1000) << "signal " << sig;
        bool ended = false;
        for (const auto& e : readTrace(trace))
            ended = ended || (isEvent(e, "exit") && e.value("code", 0) == 128 + sig);
        EXPECT_TRUE(ended) << "the trace has no end: signal " << sig;
    }
}
