// Resumable routines as C++20 coroutines: co_await wait(s), next_frame(), wait_real(s), until(f).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/BlockPool.h"
#include "platform/core/Coroutine.h"

namespace hewn {

class RoutineScheduler;

// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind { None, Frame, Seconds, RealSeconds, Until };
    Kind kind = Kind::None;
    double due = 0;  // on the clock the kind names
    std::function<bool()> until;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        RoutineScheduler* scheduler = nullptr;
        uint64_t suspendFrame = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended until the owner's startRoutine runs the first step at once.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // A routine's frame comes from the block lists: a log starts one as it pops out.
        static void* operator new(std::size_t size) { return pool::allocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

  private:
    Handle h_;
};

namespace detail {
// Defined in RoutineScheduler.cpp; reads the scheduler's clocks.
void suspendOn(Routine::Handle h, RoutineWait::Kind kind, double seconds,
               std::function<bool()> until);
struct Await {
    RoutineWait::Kind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { suspendOn(h, kind, seconds, std::move(until)); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled game seconds.
inline detail::Await wait(double seconds) {
    return {RoutineWait::Kind::Seconds, seconds, {}};
}
// Unscaled real seconds.
inline detail::Await wait_real(double seconds) {
    return {RoutineWait::Kind::RealSeconds, seconds, {}};
}
// Resumes in the next frame's routine phase.
inline detail::Await next_frame() {
    return {RoutineWait::Kind::Frame, 0, {}};
}
// Resumes in the first routine phase in which the predicate holds.
inline detail::Await until(std::function<bool()> pred) {
    return {RoutineWait::Kind::Until, 0, std::move(pred)};
}

// Identifies a started routine so that it can be stopped.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace hewn
