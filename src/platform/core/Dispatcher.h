// Work handed to the game loop by other threads; drained at the start of each frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace hewn {

class Dispatcher {
  public:
    // Safe from any thread.
    void post(std::function<void()> work);
    // Game loop only: runs everything posted so far, in order.
    void drain();
    bool empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace hewn
