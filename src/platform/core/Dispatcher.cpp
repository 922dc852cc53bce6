// Main-thread dispatcher.
#include "platform/core/Dispatcher.h"

namespace hewn {

// Posted work collects under the mutex; drain swaps it out and runs it unlocked, so work posted by
// a running item waits for the next drain.
void Dispatcher::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

void Dispatcher::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& w : batch) w();
}

bool Dispatcher::empty() const {
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

}  // namespace hewn
