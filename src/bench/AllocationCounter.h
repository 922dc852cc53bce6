// Heap allocations counted by the one counting operator new, which hewn (for its bench) and the
// steady-frame test link in.
#pragma once

#include <cstdint>

namespace hewn::app::bench {

// Heap allocations (operator new) on the calling thread so far.
uint64_t allocationsOnThisThread();

// Called on every allocation, on any thread, while set; allocations the watcher itself makes
// are counted but not reported to it again. A test keeps their stacks with it.
using AllocationWatcher = void (*)();
void setAllocationWatcher(AllocationWatcher watcher);

}  // namespace hewn::app::bench
