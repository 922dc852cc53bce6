// Per-thread free lists of small blocks, 16 bytes apart up to 512 and 64 apart up to 2048, cut
// from chunks that double in size as a list runs dry: a heap allocation only when the blocks of a
// size in use grow past all there were before, and ever rarer as they do.
#include "platform/core/BlockPool.h"

#include <array>
#include <mutex>
#include <vector>

namespace hewn::pool {

namespace {

constexpr std::size_t kFine = 512;
constexpr std::size_t kClasses = kFine / 16 + (kLargestBlock - kFine) / 64 + 1;
constexpr std::size_t kFirstChunk = 32;         // blocks
constexpr std::size_t kLargestChunk = 1 << 18;  // bytes

std::size_t classOf(std::size_t size) {
    if (size <= kFine) return (size + 15) / 16;
    return kFine / 16 + (size - kFine + 63) / 64;
}

std::size_t sizeOf(std::size_t c) {
    if (c <= kFine / 16) return c * 16;
    return kFine + (c - kFine / 16) * 64;
}

// Under AddressSanitizer every block goes to the heap, so that a use after release is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

}  // namespace

bool pooling() noexcept {
    return kPooled;
}

namespace {
struct FreeBlock {
    FreeBlock* next;
};

// Every chunk, for the process's life: a block may be released on another thread than the one
// that cut it, and a thread's unused blocks stay reachable after it ends.
struct Chunks {
    std::mutex lock;
    std::vector<void*> all;
};
Chunks& chunks() {
    static auto* c = new Chunks;  // never destroyed: blocks are released during static teardown
    return *c;
}

// Plain data: no destructor to run, none to outlive.
struct Lists {
    std::array<FreeBlock*, kClasses> heads;
    std::array<std::size_t, kClasses> nextChunk;  // bytes of the next chunk
};
thread_local Lists lists{};

FreeBlock* refill(std::size_t c) {
    const std::size_t block = sizeOf(c);
    const std::size_t bytes = lists.nextChunk[c] ? lists.nextChunk[c] : kFirstChunk * block;
    lists.nextChunk[c] = bytes * 2 <= kLargestChunk ? bytes * 2 : bytes;
    auto* chunk = static_cast<char*>(::operator new(bytes));
    {
        Chunks& all = chunks();
        std::lock_guard<std::mutex> hold(all.lock);
        all.all.push_back(chunk);
    }
    const std::size_t n = bytes / block;
    for (std::size_t i = n; i-- > 1;) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
        b->next = lists.heads[c];
        lists.heads[c] = b;
    }
    return reinterpret_cast<FreeBlock*>(chunk);
}

}  // namespace

void* allocate(std::size_t size) {
    if (!kPooled || size > kLargestBlock) return ::operator new(size);
    const std::size_t c = classOf(size ? size : 1);
    if (FreeBlock* b = lists.heads[c]) {
        lists.heads[c] = b->next;
        return b;
    }
    return refill(c);
}

void release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargestBlock) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = classOf(size ? size : 1);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = lists.heads[c];
    lists.heads[c] = b;
}

}  // namespace hewn::pool
