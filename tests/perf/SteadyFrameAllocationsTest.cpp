// A steady frame of the shipped game allocates nothing: a counting operator new in this test
// executable only, over a few hundred frames on the start screen (none) and in a match (few).
#include <execinfo.h>  // the stacks of the first few allocations, when one happens
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "support/GameOnAssets.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// The stacks of the first allocations counted, for the failure message.
constexpr int kStacks = 2048;
constexpr int kDepth = 10;
void* stacks[kStacks][kDepth];
int depths[kStacks];

void noteAllocation() {
    if (!counting.load(std::memory_order_relaxed)) return;
    long n = allocations.fetch_add(1, std::memory_order_relaxed);
    if (n < kStacks) {
        // backtrace allocates nothing once it has run before counting starts.
        counting.store(false, std::memory_order_relaxed);
        depths[n] = backtrace(stacks[n], kDepth);
        counting.store(true, std::memory_order_relaxed);
    }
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
    for (size_t k = 0; k < std::min<size_t>(counts.size(), 12); ++k) {
        std::fprintf(stderr, "%d allocations from:\n", counts[k].first);
        int i = counts[k].second;
        backtrace_symbols_fd(stacks[i] + 3, depths[i] - 3, 2);
    }
}

void* allocate(std::size_t size) {
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    noteAllocation();
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

// Allocations over `frames` frames, with the stacks of the first few printed. With
// `steadyOnly`, a frame that creates or destroys objects (a felled tree's logs, a delivered
// log) is left out: making an object allocates it.
long allocationsOver(hewn::test::GameOnAssets& g, int frames, bool steadyOnly, int* counted) {
    void* warm[4];
    backtrace(warm, 4);
    allocations = 0;
    *counted = 0;
    for (int i = 0; i < frames; ++i) {
        const long before = allocations;
        const size_t objects = g->scene().objects().size();
        counting = true;
        g.step();
        counting = false;
        if (steadyOnly && g->scene().objects().size() != objects) {
            allocations = before;
            continue;
        }
        ++*counted;
    }
    long n = allocations;
    if (n > 0) printStacks(n);
    return n;
}

constexpr int kFrames = 300;

TEST(SteadyFrames, TheStartScreenAllocatesNothing) {
    hewn::test::GameOnAssets g(hewn::test::onLevel(0));
    g.untilTapsTaken();
    g.seconds(2);
    int counted = 0;
    EXPECT_EQ(allocationsOver(g, kFrames, false, &counted), 0);
}

// Not yet nothing: a log's start (its pop-out routine and tween) still allocates, about 0.2 a
// frame; new contact pairs and rebuilt compounds take lists kept from the start. The bound keeps
// the kept lists kept.
TEST(SteadyFrames,
     AMatchWithTheRivalsAtWorkAllocatesUnderAQuarterOfAnAllocationAFrameBetweenSpawns) {
    hewn::test::GameOnAssets g(hewn::test::onLevel(0));
    g.startMatch();
    g.seconds(3);
    int counted = 0;
    EXPECT_LT(allocationsOver(g, kFrames, true, &counted), kFrames / 4);
    // Most frames make nothing: the test must not pass by leaving them all out.
    EXPECT_GT(counted, kFrames * 2 / 3);
}

}  // namespace
