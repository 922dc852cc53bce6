// hewn bench, allocations: operator new counted on each thread (a plain thread-local add), so
// that the bench can tell what a frame of the game allocates on the thread that steps it.
#include <cstdlib>
#include <new>

#include "bench/BenchKit.h"

namespace {

thread_local uint64_t allocationsHere = 0;

void* allocate(std::size_t size) {
    ++allocationsHere;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    ++allocationsHere;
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
    ++allocationsHere;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocationsHere;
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

namespace hewn::app::bench {

uint64_t allocationsOnThisThread() {
    return allocationsHere;
}

AllocationFigures measureAllocations(const fs::path& assets, const fs::path& work, uint64_t seed) {
    AllocationFigures a;
    // No bot: it would tap the start screen, and the frames counted would be a match's.
    BenchRun run = makeRun(assets, work, seed, 0, false, false);
    Engine& e = *run.engine;
    loadGame(e);
    // The start screen once its opening routine is over, then a match as the bot plays it.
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
