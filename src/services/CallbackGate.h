// Lets another thread call into a component only while it lives: the component closes the gate
// when it goes, and a call in progress finishes before the close returns.
#pragma once

#include <memory>
#include <mutex>

namespace hewn {

template <class T>
class CallbackGate {
  public:
    explicit CallbackGate(T* target) : state_(std::make_shared<State>(target)) {}

    // A handler bound to the target: runs f(target, args...) unless the gate has closed.
    template <class F>
    auto bind(F f) const {
        return [state = state_, f](const auto&... args) {
            std::lock_guard lock(state->mutex);
            if (state->target) f(*state->target, args...);
        };
    }
    void close() {
        std::lock_guard lock(state_->mutex);
        state_->target = nullptr;
    }

  private:
    struct State {
        explicit State(T* t) : target(t) {}
        std::mutex mutex;
        T* target;
    };
    std::shared_ptr<State> state_;
};

}  // namespace hewn
