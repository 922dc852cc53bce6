// The counting operator new: a plain thread-local add per allocation, so that the bench can tell
// what a frame of the game allocates on the thread that steps it, and a watcher a test may set.
#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/AllocationCounter.h"

namespace {

// Runs up from zero for the life of the thread and is never reset, so the cost of a stretch of
// work is the difference between two readings taken on the same thread.
thread_local uint64_t allocationsHere = 0;
thread_local bool inWatcher = false;
std::atomic<hewn::app::bench::AllocationWatcher> watcher{nullptr};

void note() {
    ++allocationsHere;
    // A watcher that allocates comes back through here; the flag stops it calling itself without
    // end, though its own allocations are still counted.
    if (auto w = watcher.load(std::memory_order_relaxed); w && !inWatcher) {
        inWatcher = true;
        w();
        inWatcher = false;
    }
}

void* allocate(std::size_t size) {
    note();
    // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    note();
    std::size_t a = static_cast<std::size_t>(align);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16
    // become 35 / 16 * 16 = 32.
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
    // Goes round allocate(), whose bad_alloc would end the program in a noexcept function; failure
    // comes back as null.
    note();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    // free takes blocks from both malloc and aligned_alloc, so each delete form can ignore size
    // and alignment.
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

void setAllocationWatcher(AllocationWatcher w) {
    // Null turns watching off. Relaxed order publishes the watcher alone, not other data written
    // before it.
    watcher.store(w, std::memory_order_relaxed);
}

}  // namespace hewn::app::bench
