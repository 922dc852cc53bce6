// Runs routines and named delayed calls in the frame's routine phase, after the frame ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {

class Component;
class FrameProfiler;
struct Time;

class RoutineScheduler {
  public:
    // Room for a busy match's routines and calls from the start: no growth in a frame.
    explicit RoutineScheduler(const Time& time) : time_(time) {
        routines_.reserve(256);
        calls_.reserve(64);
    }
    ~RoutineScheduler();

    RoutineId start(Component& owner, Routine r);
    void stop(RoutineId id);
    void stopOwnedBy(const Component& owner);
    bool running(RoutineId id) const;

    void invoke(Component& owner, const std::string& name, double delay, std::function<void()> fn,
                double repeat);
    void cancelInvoke(const Component& owner, const std::string& name);
    void cancelInvokesOf(const Component& owner);
    bool isInvoking(const Component& owner, const std::string& name) const;

    // The routine phase: due delayed calls, then due routines, each in start order.
    void run();
    void clear();
    size_t routineCount() const { return routines_.size(); }

    const Time& time() const { return time_; }
    // Called back with the name of every delayed call that fires (traces, tests).
    std::function<void(const std::string&)> onInvoke;
    // Charges each routine step and delayed call to the profiler by its owner's type.
    void setProfiler(FrameProfiler* profiler) { profiler_ = profiler; }

  private:
    struct Entry {
        RoutineId id;
        Ref<Component> owner;
        const Component* ownerRaw;
        Routine::Handle handle;
    };
    struct Call {
        Ref<Component> owner;
        const Component* ownerRaw;
        std::string name;
        double due;
        double repeat;
        uint64_t setFrame;
        std::function<void()> fn;
        bool cancelled = false;
    };
    bool resume(Entry& e);  // false when finished
    bool due(const Routine::promise_type& p) const;

    const Time& time_;
    std::vector<Entry> routines_;
    std::vector<Call> calls_;
    uint64_t nextId_ = 1;
    bool running_ = false;
    Routine::Handle current_{};
    bool stopCurrent_ = false;
    FrameProfiler* profiler_ = nullptr;
};

}  // namespace hewn
