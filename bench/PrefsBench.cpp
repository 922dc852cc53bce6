// Preference store speed: save latency (one stored value, then flush) and load time.
// Saves go to $TMPDIR (or /tmp); point TMPDIR elsewhere to measure another filesystem.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../tests/prefs/TempDir.h"  // per-run folder, shared with the store's tests
#include "platform/content/Prefs.h"

namespace {

// The keys the game keeps, so the file has its real size.
void fillGameKeys(hewn::Prefs& prefs) {
    for (const char* key : {"level", "price", "pricelevel", "fastcuttinglevel", "cash", "idfa"})
        prefs.setInt(key, 12);
}

double percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    auto at = samples.begin() + static_cast<std::ptrdiff_t>(q * double(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

void BM_PrefsSave(benchmark::State& state) {
    hewn::test::TempDir dir;
    hewn::Prefs prefs(dir / "prefs.json");
    fillGameKeys(prefs);
    prefs.flush();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    int32_t price = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        prefs.setInt("price", ++price);
        if (!prefs.flush()) state.SkipWithError("flush failed");
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_PrefsSave)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_PrefsFlushUnchanged(benchmark::State& state) {
    hewn::test::TempDir dir;
    hewn::Prefs prefs(dir / "prefs.json");
    fillGameKeys(prefs);
    prefs.flush();
    for (auto _ : state) {
        prefs.setInt("price", 12);  // same value: the per-frame flush must cost nothing
        benchmark::DoNotOptimize(prefs.flush());
    }
}
BENCHMARK(BM_PrefsFlushUnchanged);

void BM_PrefsLoad(benchmark::State& state) {
    hewn::test::TempDir dir;
    {
        hewn::Prefs prefs(dir / "prefs.json");
        fillGameKeys(prefs);
    }
    for (auto _ : state) {
        hewn::Prefs prefs(dir / "prefs.json");
        benchmark::DoNotOptimize(prefs.getInt("level"));
    }
    state.SetLabel("6 keys");
}
BENCHMARK(BM_PrefsLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
