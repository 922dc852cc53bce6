// Small blocks kept on per-thread free lists by size: what a frame makes and drops again
// (routine frames, tweens, life tokens) comes back from the list instead of the heap.
#pragma once

#include <cstddef>
#include <new>

namespace hewn::pool {

// Blocks up to this size come from the lists; larger ones go to the heap.
constexpr std::size_t kLargestBlock = 2048;

void* allocate(std::size_t size);
// `size` is the size given to allocate. Safe from any thread: the block joins this thread's list.
void release(void* p, std::size_t size) noexcept;
// False under AddressSanitizer, where every block comes from the heap so that it can be checked.
bool pooling() noexcept;

// For containers and allocate_shared.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    // T may be a pointer (a list of pointers): its size is meant.
    T* allocate(std::size_t n) {
        return static_cast<T*>(
            pool::allocate(n * sizeof(T)));  // NOLINT(bugprone-sizeof-expression)
    }
    void deallocate(T* p, std::size_t n) noexcept {
        pool::release(p, n * sizeof(T));  // NOLINT(bugprone-sizeof-expression)
    }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace hewn::pool
