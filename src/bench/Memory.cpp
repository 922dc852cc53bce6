// hewn bench, memory: child runs of this binary and their peak resident memory.
#include "bench/BenchKit.h"

namespace hewn::app::bench {

// ---------------------------------------------------------------- memory

// Runs this binary with `args` (output discarded) and reads the child's peak resident memory.
ChildRun runChild(const std::vector<std::string>& args) {
    ChildRun c;
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return c;
    self[n] = 0;
    std::vector<std::string> all = {self};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return c;
    // The child's own high-water mark, read while it runs: the kernel's figure for a spawned
    // child starts from this process's.
    std::string status = "/proc/" + std::to_string(pid) + "/status";
    int st = 0;
    for (;;) {
        std::ifstream in(status);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0)
                c.peakKb = std::max(c.peakKb, std::strtol(line.c_str() + 6, nullptr, 10));
        pid_t done = ::waitpid(pid, &st, WNOHANG);
        if (done == pid) break;
        if (done < 0) return c;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    c.ran = true;
    c.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return c;
}

fs::path prefsAt(const fs::path& work, const std::string& name, int level) {
    fs::path p = work / name;
    fs::remove(p);
    Prefs prefs(p);
    prefs.setInt("level", level);
    prefs.flush();
    return p;
}

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace hewn::app::bench
