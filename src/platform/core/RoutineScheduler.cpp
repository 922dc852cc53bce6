// Routine and delayed-call bookkeeping. A routine never resumes in the frame it suspended in.
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/debug/FrameProfiler.h"

namespace hewn {

namespace detail {
// Coroutine routines and named delayed calls are kept in two lists and advanced once per frame by
// run(). When a routine awaits, suspendOn stamps its promise with the frame, the kind of wait and
// the due time, and run() later tests those stamps against the same clocks through due(). The
// promise's scheduler pointer must therefore be set before the first step, which start() does.
// Stopping or cancelling during run() only nulls a handle or sets a flag; the entries are erased
// once the walk is over, so its indices stay valid.
void suspendOn(Routine::Handle h, RoutineWait::Kind kind, double seconds,
               std::function<bool()> pred) {
    auto& p = h.promise();
    const Time& t = p.scheduler->time();
    p.suspendFrame = t.frameCount;
    p.wait.kind = kind;
    p.wait.until = std::move(pred);
    // With the scaled clock at 10, wait(0.5) is due at 10.5. Frame and Until waits leave `due`
    // untouched because due() does not read it for them.
    if (kind == RoutineWait::Kind::Seconds) p.wait.due = t.time + seconds;
    if (kind == RoutineWait::Kind::RealSeconds) p.wait.due = t.unscaledTime + seconds;
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    clear();
}

// Handles do not own their coroutine frames, so each live one is destroyed before the list is
// emptied. Entries already stopped hold null and are skipped.
void RoutineScheduler::clear() {
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    calls_.clear();
}

// Takes the coroutine frame over from `r`, whose destructor would otherwise free it. An empty
// routine gives the zero id, which no started routine gets since ids count from 1. A routine that
// ends in its first step still returns its id, but running() is then false for it.
RoutineId RoutineScheduler::start(Component& owner, Routine r) {
    if (!r.valid()) return {};
    Routine::Handle h = r.release();
    h.promise().scheduler = this;
    RoutineId id{nextId_++};
    routines_.push_back({id, owner.ref(), &owner, h});
    // The first step runs at once, up to the first wait.
    Entry copy = routines_.back();
    // A routine's step may itself start another routine, so the outer step's handle and stop flag
    // are set aside here and put back after the nested step.
    Routine::Handle outer = std::exchange(current_, h);
    bool outerStop = std::exchange(stopCurrent_, false);
    bool keep = resume(copy) && !stopCurrent_;
    current_ = outer;
    stopCurrent_ = outerStop;
    if (!keep) {
        // Looked up again by id, since the step may have started or stopped other routines and so
        // moved the entries.
        for (auto& e : routines_)
            if (e.id == id && e.handle) {
                e.handle.destroy();
                e.handle = nullptr;
            }
    }
    if (!running_) std::erase_if(routines_, [](const Entry& e) { return !e.handle; });
    return id;
}

// An exception that leaves the coroutine body is parked in the promise by unhandled_exception. The
// final suspend keeps the frame alive, so both the error and done() can still be read here; the
// caller destroys the frame on false.
bool RoutineScheduler::resume(Entry& e) {
    e.handle.resume();
    auto& p = e.handle.promise();
    if (p.error) {
        std::exception_ptr err = std::exchange(p.error, nullptr);
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& ex) {
            // The step may have outlived its owner, so the weak reference is asked again before
            // logging.
            if (Component* c = e.owner.get())
                c->engine().log().error(std::string(c->typeName()) + " routine: " + ex.what());
        }
        return false;
    }
    return !e.handle.done();
}

bool RoutineScheduler::due(const Routine::promise_type& p) const {
    // Even wait(0) set in frame 7 cannot resume before frame 8.
    if (time_.frameCount <= p.suspendFrame) return false;
    switch (p.wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::Frame:
            return true;
        case RoutineWait::Kind::Seconds:
            // The tolerance keeps rounding in the summed clock from costing a routine one more
            // frame.
            return time_.time + kTimeEpsilon >= p.wait.due;
        case RoutineWait::Kind::RealSeconds:
            return time_.unscaledTime + kTimeEpsilon >= p.wait.due;
        case RoutineWait::Kind::Until:
            // An empty predicate counts as true; calling an empty std::function would throw.
            return !p.wait.until || p.wait.until();
    }
    return true;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id && e.handle) {
            // A coroutine must not be destroyed while it is executing, so the current one is only
            // flagged, and start() or run() frees it after resume returns.
            if (e.handle == current_) {
                stopCurrent_ = true;  // freed once it suspends
                return;
            }
            e.handle.destroy();
            e.handle = nullptr;
        }
    if (!running_) std::erase_if(routines_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::stopOwnedBy(const Component& owner) {
    for (auto& e : routines_)
        if (e.ownerRaw == &owner && e.handle) {
            if (e.handle == current_) {
                stopCurrent_ = true;
                // Goes on rather than returning, as the owner may have further routines.
                continue;
            }
            e.handle.destroy();
            e.handle = nullptr;
        }
    if (!running_) std::erase_if(routines_, [](const Entry& e) { return !e.handle; });
}

bool RoutineScheduler::running(RoutineId id) const {
    for (auto& e : routines_)
        if (e.id == id && e.handle) return true;
    return false;
}

// A `repeat` of zero or less fires once. Set at time 3 with delay 2 and repeat 1, the call is due
// at 5, 6, 7 and so on. Names need not be unique: cancelInvoke cancels each match.
void RoutineScheduler::invoke(Component& owner, const std::string& name, double delay,
                              std::function<void()> fn, double repeat) {
    calls_.push_back(
        {owner.ref(), &owner, name, time_.time + delay, repeat, time_.frameCount, std::move(fn)});
}

void RoutineScheduler::cancelInvoke(const Component& owner, const std::string& name) {
    for (auto& c : calls_)
        if (c.ownerRaw == &owner && c.name == name) c.cancelled = true;
}

void RoutineScheduler::cancelInvokesOf(const Component& owner) {
    for (auto& c : calls_)
        if (c.ownerRaw == &owner) c.cancelled = true;
}

// A one-shot call is flagged before its function runs, so from inside that function it no longer
// counts.
bool RoutineScheduler::isInvoking(const Component& owner, const std::string& name) const {
    for (auto& c : calls_)
        if (c.ownerRaw == &owner && c.name == name && !c.cancelled && c.owner) return true;
    return false;
}

void RoutineScheduler::run() {
    running_ = true;
    // Delayed calls first, in the order they were set.
    for (size_t i = 0, n = calls_.size(); i < n; ++i) {
        Call& c = calls_[i];
        if (c.cancelled) continue;
        if (!c.owner) {
            c.cancelled = true;
            continue;
        }
        if (time_.frameCount <= c.setFrame || time_.time + kTimeEpsilon < c.due) continue;
        // Copied because the function may add calls, and growing the vector would move the one
        // being executed.
        std::function<void()> fn = c.fn;
        std::string name = c.name;
        Component* owner = c.owner.get();
        if (c.repeat > 0) {
            // Counts from the previous due time, so lateness does not add up: due at 1.0, repeat
            // 0.5, fired at 1.1, next due at 1.5. The frame stamp allows one firing per frame, and
            // repeats missed in a long frame are made up over the next ones.
            c.due += c.repeat;
            c.setFrame = time_.frameCount;
        } else {
            c.cancelled = true;
        }
        if (onInvoke) onInvoke(name);
        ProfileScope p(profiler_,
                       profiler_ ? profiler_->routineCost(owner->typeName()) : FrameCost::Routines);
        try {
            fn();  // may add calls: `c` is not touched after this
        } catch (const std::exception& ex) {
            owner->engine().log().error(std::string(owner->typeName()) + "." + name + ": " +
                                        ex.what());
        }
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });

    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        if (!routines_[i].handle) continue;
        // A copy again, since the step may start routines and reallocate the list.
        Entry e = routines_[i];
        Component* owner = e.owner.get();
        // A routine whose owner is gone, inactive or destroyed is ended, not paused: `keep` stays
        // false and the handle is freed below. Merely disabling the component does not end it.
        bool alive = owner && owner->gameObject().activeInHierarchy() && !owner->destroyed();
        if (alive && !due(e.handle.promise())) continue;
        bool keep = false;
        if (alive) {
            ProfileScope p(profiler_, profiler_ ? profiler_->routineCost(owner->typeName())
                                                : FrameCost::Routines);
            current_ = e.handle;
            stopCurrent_ = false;
            keep = resume(e) && !stopCurrent_;
            current_ = nullptr;
        }
        if (!keep) {
            routines_[i].handle.destroy();
            routines_[i].handle = nullptr;
        }
    }
    running_ = false;
    std::erase_if(routines_, [](const Entry& e) { return !e.handle; });
}

}  // namespace hewn
