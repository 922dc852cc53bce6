// hewn bench, allocations: what a frame of the start screen allocates, nobody tapping it.
#include "bench/BenchKit.h"

namespace hewn::app::bench {

AllocationFigures measureAllocations(const fs::path& assets, const fs::path& work, uint64_t seed) {
    AllocationFigures a;
    // No bot: it would tap the start screen, and the frames counted would be a match's.
    BenchRun run = makeRun(assets, work, seed, 0, false, false);
    Engine& e = *run.engine;
    loadGame(e);
    // The start screen once its opening routine is over.
    for (int i = 0; i < 600 && Gamemanager::instance && !Gamemanager::instance->acceptsStartTap();
         ++i)
        stepEngine(e, kFrame);
    runEngine(e, 2.0, kFrame);
    uint64_t a0 = allocationsOnThisThread();
    constexpr int kIdleFrames = 300;
    for (int i = 0; i < kIdleFrames; ++i) stepEngine(e, kFrame);
    a.idle = static_cast<double>(allocationsOnThisThread() - a0) / kIdleFrames;
    return a;
}

}  // namespace hewn::app::bench
