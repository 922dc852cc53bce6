// A steady frame of the shipped game allocates nothing: the bench's counting operator new, linked
// into this test executable, over a few hundred frames on the start screen and in a match.
#include <execinfo.h>  // the stacks of the first few allocations, when one happens
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bot/Autoplay.h"
#include "platform/core/BlockPool.h"
#include "platform/core/EngineHost.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSetup.h"
#include "support/GameOnAssets.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// The stacks of the first allocations counted, for the failure message.
constexpr int kStacks = 2048;
constexpr int kDepth = 14;
void* stacks[kStacks][kDepth];
int depths[kStacks];

// The watcher of the counting operator new, on whichever thread allocates.
void noteAllocation() {
    if (!counting.load(std::memory_order_relaxed)) return;
    long n = allocations.fetch_add(1, std::memory_order_relaxed);
    // backtrace allocates nothing once it has run before counting starts.
    if (n < kStacks) depths[n] = backtrace(stacks[n], kDepth);
}

// The distinct stacks among those kept, most frequent first.
void printStacks(long n) {
    int kept = static_cast<int>(std::min<long>(n, kStacks));
    std::vector<std::pair<int, int>> counts;  // (count, first index)
    std::vector<bool> done(static_cast<size_t>(kept), false);
    for (int i = 0; i < kept; ++i) {
        if (done[static_cast<size_t>(i)]) continue;
        int count = 0;
        for (int j = i; j < kept; ++j)
            if (depths[j] == depths[i] && std::equal(stacks[i], stacks[i] + depths[i], stacks[j])) {
                done[static_cast<size_t>(j)] = true;
                ++count;
            }
        counts.push_back({count, i});
    }
    std::sort(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (size_t k = 0; k < std::min<size_t>(counts.size(), 40); ++k) {
        std::fprintf(stderr, "%d allocations from:\n", counts[k].first);
        int i = counts[k].second;
        backtrace_symbols_fd(stacks[i] + 3, depths[i] - 3, 2);
    }
}

}  // namespace

namespace {

// Allocations over `frames` frames, with the stacks of the first few printed. With
// `steadyOnly`, a frame that makes or destroys objects (a felled tree's logs, a delivered log)
// or a renderer's own material (the camera's first fade of it) is left out: making one
// allocates it.
long allocationsOver(hewn::test::GameOnAssets& g, int frames, bool steadyOnly, int* counted) {
    void* warm[4];
    backtrace(warm, 4);
    hewn::app::bench::setAllocationWatcher(noteAllocation);
    allocations = 0;
    *counted = 0;
    for (int i = 0; i < frames; ++i) {
        const long before = allocations;
        const size_t objects = g->scene().objects().size();
        const uint64_t made = g->scene().objectsMade();
        const uint64_t copies = hewn::MeshRenderer::copiesMade();
        counting = true;
        g.step();
        counting = false;
        if (steadyOnly &&
            (g->scene().objects().size() != objects || g->scene().objectsMade() != made ||
             hewn::MeshRenderer::copiesMade() != copies)) {
            allocations = before;
            continue;
        }
        ++*counted;
    }
    hewn::app::bench::setAllocationWatcher(nullptr);
    long n = allocations;
    if (n > 0) printStacks(n);
    return n;
}

TEST(SteadyFrames, TheStartScreenAllocatesNothing) {
    hewn::test::GameOnAssets g(hewn::test::onLevel(0));
    g.untilTapsTaken();
    g.seconds(2);
    int counted = 0;
    EXPECT_EQ(allocationsOver(g, 300, false, &counted), 0);
}

// Steady means after the first of each kind of event: by 30 s into the match the player (the
// autoplay bot's finger on it, whose own work counts too) and the rivals have cut trees, picked
// logs up, delivered them, and trees have grown back. Then twenty seconds of play allocate
// nothing but in the frames that make or destroy objects or a renderer's own material (about
// one frame in eight: logs cut and delivered, tiles the camera fades for the first time).
TEST(SteadyFrames, AMatchPlayedAllocatesNothingOnceEveryKindOfEventHasHappened) {
    if (!hewn::pool::pooling())
        GTEST_SKIP() << "the block pool hands every block to the heap under AddressSanitizer";
    hewn::test::GameOnAssets g(hewn::test::onLevel(0));
    // As a headless run has them: the material library shares each material file's copy.
    hewn::addRenderSystems(*g);
    hewn::EngineHost(*g).addSystem(std::make_unique<hewn::app::Autoplay>(true));
    g.untilTapsTaken();
    for (int i = 0; i < 31 * 60 && !g.manager().started(); ++i) g.step();
    ASSERT_TRUE(g.manager().started());
    g.seconds(30);
    const int32_t scoreBefore = g.manager().scoreBoard[0];
    int counted = 0;
    constexpr int kFrames = 20 * 60;
    EXPECT_EQ(allocationsOver(g, kFrames, true, &counted), 0);
    // Most frames make nothing: the test must not pass by leaving them all out.
    EXPECT_GT(counted, kFrames * 2 / 3);
    EXPECT_FALSE(g.manager().stopped()) << "the match ended inside the frames counted";
    EXPECT_GT(scoreBefore, 0) << "the player delivered nothing before the frames counted";
    EXPECT_GT(g.manager().scoreBoard[0], scoreBefore) << "the player delivered nothing in them";
}

}  // namespace
