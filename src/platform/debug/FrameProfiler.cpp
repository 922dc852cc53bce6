// Frame cost bookkeeping: a stack of open scopes, each charged its own time only.
#include "platform/debug/FrameProfiler.h"

#include "platform/animation/AnimatorSystem.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

namespace hewn {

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

void FrameProfiler::beginFrame() {
    current_ = Frame{};
    open_.clear();
    inFrame_ = true;
    frameStart_ = Clock::now();
}

void FrameProfiler::endFrame() {
    if (!inFrame_) return;
    current_.total = std::chrono::duration<double>(Clock::now() - frameStart_).count();
    double covered = 0;
    for (double s : current_.seconds) covered += s;
    if (current_.total > covered)
        current_.seconds[static_cast<size_t>(FrameCost::Other)] += current_.total - covered;
    frames_.push_back(current_);
    inFrame_ = false;
}

void FrameProfiler::enter(FrameCost cost) {
    open_.push_back({cost, Clock::now(), 0.0});
}

void FrameProfiler::leave() {
    if (open_.empty()) return;
    Open o = open_.back();
    open_.pop_back();
    double spent = std::chrono::duration<double>(Clock::now() - o.start).count();
    if (inFrame_) current_.seconds[static_cast<size_t>(o.cost)] += spent - o.nested;
    if (!open_.empty()) open_.back().nested += spent;
}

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

void FrameProfiler::attributeSystem(const EngineSystem& system, FrameCost cost) {
    Costs& known = known_[&system];
    for (auto& slot : known) slot = cost;
}

void FrameProfiler::attributeRoutines(std::string type, FrameCost cost) {
    routineCosts_.emplace_back(std::move(type), cost);
}

FrameCost FrameProfiler::routineCost(const char* type) const {
    for (const auto& [name, cost] : routineCosts_)
        if (name == type) return cost;
    return FrameCost::Routines;
}

}  // namespace hewn
