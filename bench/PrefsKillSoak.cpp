// Soak: SIGKILL a saving process 1,000 times at seeded random moments; no kill may leave a file
// that fails to load. Each iteration is one kill; "torn" counts the bad files (must stay 0).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/prefs/PrefsKillLoop.h"  // the same kill-and-check round the tests run
#include "../tests/prefs/TempDir.h"

namespace {

void BM_PrefsKillSoak(benchmark::State& state) {
    hewn::test::TempDir dir;
    hewn::test::PrefsKillLoop loop(dir / "prefs.json", 7919u);
    int torn = 0;
    std::string first;
    for (auto _ : state) {
        std::string problem = loop.killOnce();
        if (!problem.empty() && torn++ == 0) first = problem;
    }
    state.counters["kills"] = static_cast<double>(state.iterations());
    state.counters["torn"] = torn;
    state.counters["saves_survived"] = loop.lastValue();
    if (torn > 0) state.SkipWithError(("torn file after a kill: " + first).c_str());
}
BENCHMARK(BM_PrefsKillSoak)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
