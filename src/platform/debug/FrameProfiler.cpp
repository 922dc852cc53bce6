// Frame cost bookkeeping: a stack of open scopes, each charged its own time only.
#include "platform/debug/FrameProfiler.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "platform/animation/AnimatorSystem.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

namespace hewn {

// Splits each frame's time among costs by keeping a stack of open scopes. beginFrame() resets the
// tallies and the stack, enter() and leave() charge raw ticks to a cost, and endFrame() turns the
// ticks into seconds and stores the frame. Calls to enter() and leave() must pair up, which
// ProfileScope ensures. costOf() and routineCost() tell the caller which cost a system's phase or
// a routine's type belongs to.
const char* frameCostName(FrameCost cost) {
    switch (cost) {
        case FrameCost::Input:
            return "input";
        case FrameCost::Physics:
            return "physics";
        case FrameCost::Queries:
            return "physics_queries";
        case FrameCost::Navigation:
            return "navigation";
        case FrameCost::Ticks:
            return "ticks";
        case FrameCost::Routines:
            return "routines";
        case FrameCost::Tweens:
            return "tweens";
        case FrameCost::Animation:
            return "animation";
        case FrameCost::Scoreboard:
            return "scoreboard";
        case FrameCost::Trace:
            return "trace";
        case FrameCost::Saving:
            return "saving";
        case FrameCost::SceneLoad:
            return "scene_load";
        case FrameCost::Drawing:
            return "drawing";
        case FrameCost::Tools:
            return "tools";
        case FrameCost::Other:
            return "other";
        case FrameCost::Count:
            break;
    }
    return "?";
}

// The unit depends on the machine, so a stamp means something only as a difference that endFrame()
// scales.
uint64_t FrameProfiler::stamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(Clock::now().time_since_epoch().count());
#endif
}

void FrameProfiler::beginFrame() {
    current_ = Frame{};
    ticks_ = {};
    open_.clear();
    inFrame_ = true;
    // Both clocks start together here and are read together in endFrame(), since their ratio gives
    // the length of a tick.
    frameStart_ = Clock::now();
    frameStamp_ = stamp();
}

void FrameProfiler::endFrame() {
    if (!inFrame_) return;
    const uint64_t frameTicks = stamp() - frameStamp_;
    current_.total = std::chrono::duration<double>(Clock::now() - frameStart_).count();
    // If a frame of 0.01 s took 30,000,000 ticks, a cost holding 6,000,000 ticks gets 0.002 s.
    // With no ticks elapsed the factor is 0 and the whole frame falls to Other.
    const double secondsPerTick =
        frameTicks > 0 ? current_.total / static_cast<double>(frameTicks) : 0;
    double covered = 0;
    for (size_t k = 0; k < kFrameCostCount; ++k) {
        current_.seconds[k] = static_cast<double>(ticks_[k]) * secondsPerTick;
        covered += current_.seconds[k];
    }
    // Added, not assigned, since scopes may have charged Other directly. The test keeps rounding
    // from making the remainder negative.
    if (current_.total > covered)
        current_.seconds[static_cast<size_t>(FrameCost::Other)] += current_.total - covered;
    frames_.push_back(current_);
    inFrame_ = false;
}

void FrameProfiler::enter(FrameCost cost) {
    // Inside a scope of the same cost, the time would go to the same place: no clock.
    if (!open_.empty() && open_.back().cost == cost) {
        // A start of 0 tells leave() that this scope was never timed.
        open_.push_back({cost, 0, 0});
        return;
    }
    open_.push_back({cost, stamp(), 0});
}

void FrameProfiler::leave() {
    if (open_.empty()) return;
    Open o = open_.back();
    open_.pop_back();
    if (o.start == 0) {  // its nested scopes are the same-cost scope's around it
        if (!open_.empty()) open_.back().nested += o.nested;
        return;
    }
    // Say Physics opens at 100, Trace runs inside it from 130 to 150, and Physics closes at 200.
    // Trace gets 20 and Physics gets 100 - 20 = 80.
    const uint64_t spent = stamp() - o.start;
    if (inFrame_) ticks_[static_cast<size_t>(o.cost)] += spent - o.nested;
    // The enclosing scope is told the full span, not just the part charged here, because deeper
    // scopes lie within its time too.
    if (!open_.empty()) open_.back().nested += spent;
}

// The answer is cached per system address and phase, so the dynamic_casts run once for each pair.
// Slots filled by attributeSystem() are returned before the switch is reached.
FrameCost FrameProfiler::costOf(const EngineSystem& system, SystemPhase phase) {
    Costs& known = known_[&system];
    auto& slot = known[static_cast<size_t>(phase)];
    if (slot) return *slot;
    FrameCost cost = FrameCost::Other;
    switch (phase) {
        case SystemPhase::Begin:
            cost = FrameCost::Input;
            break;
        case SystemPhase::PhysicsStep:
            cost = dynamic_cast<const Navigation*>(&system) ? FrameCost::Navigation
                                                            : FrameCost::Physics;
            break;
        case SystemPhase::AfterRoutines:
            if (dynamic_cast<const Tweens*>(&system))
                cost = FrameCost::Tweens;
            else if (dynamic_cast<const AnimatorSystem*>(&system))
                cost = FrameCost::Animation;
            else
                cost = FrameCost::Routines;
            break;
        case SystemPhase::End:
            cost = dynamic_cast<const Renderer*>(&system) ? FrameCost::Drawing : FrameCost::Other;
            break;
    }
    slot = cost;
    return cost;
}

// Overwrites all four phases, including answers costOf() has already cached.
void FrameProfiler::attributeSystem(const EngineSystem& system, FrameCost cost) {
    Costs& known = known_[&system];
    for (auto& slot : known) slot = cost;
}

void FrameProfiler::attributeRoutines(std::string type, FrameCost cost) {
    routineCosts_.emplace_back(std::move(type), cost);
}

// Compares the text of the names; if a type was attributed twice, the earlier entry wins.
FrameCost FrameProfiler::routineCost(const char* type) const {
    for (const auto& [name, cost] : routineCosts_)
        if (name == type) return cost;
    return FrameCost::Routines;
}

}  // namespace hewn
