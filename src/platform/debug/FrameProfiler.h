// Wall time of each frame split by what spent it; the engine fills one when it is attached.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hewn {

class EngineSystem;

// Where a frame's time goes. Nested work counts once, in the innermost cost: trace lines
// written during the physics step count as Trace, not Physics.
enum class FrameCost : uint8_t {
    Input,       // the systems' beginFrame phase (input, UI events, scripted input, the bot)
    Physics,     // physics steps, with their contact and trigger callbacks
    Queries,     // ray casts, sphere casts and overlap tests asked by game code
    Navigation,  // the crowd that steers the agents, and the paths, warps and mesh samples game
                 // code asks for
    Ticks,       // starts, fixed, frame and late ticks of the components, and destruction
    Routines,    // routines and delayed calls
    Tweens,
    Animation,
    Scoreboard,  // routines of the types attributed to it (attributeRoutines)
    Trace,
    Saving,  // preference saves
    SceneLoad,
    Drawing,  // the renderer's endFrame
    Tools,    // facilities a tool adds that are no part of the game (the autoplay bot)
    Other,    // other endFrame systems and whatever no phase covers
    Count
};
constexpr size_t kFrameCostCount = static_cast<size_t>(FrameCost::Count);
const char* frameCostName(FrameCost cost);

// The phases of a frame that the engine runs facilities in.
enum class SystemPhase : uint8_t { Begin, PhysicsStep, AfterRoutines, End };

class FrameProfiler {
  public:
    struct Frame {
        std::array<double, kFrameCostCount> seconds{};
        double total = 0;
    };

    // Around Engine::step.
    void beginFrame();
    void endFrame();
    // Innermost wins: time between enter and leave minus what nested scopes took.
    void enter(FrameCost cost);
    void leave();

    FrameCost costOf(const EngineSystem& system, SystemPhase phase);
    // Every phase of `system` counts as `cost` (a tool's own facilities).
    void attributeSystem(const EngineSystem& system, FrameCost cost);
    // Routines and delayed calls of components whose typeName() is `type` count as `cost`.
    void attributeRoutines(std::string type, FrameCost cost);
    FrameCost routineCost(const char* type) const;

    const std::vector<Frame>& frames() const { return frames_; }
    void clear() { frames_.clear(); }

  private:
    using Clock = std::chrono::steady_clock;
    // Scopes are timed in the cheapest ticks the machine has (the time-stamp counter on x86,
    // else the steady clock's), and each frame's ticks are scaled to its steady-clock length:
    // a frame opens dozens of scopes, and the clock's own cost would land in the costs measured.
    static uint64_t stamp();
    struct Open {
        FrameCost cost;
        uint64_t start;   // 0 for a scope inside one of the same cost, which times nothing
        uint64_t nested;  // ticks of the scopes inside
    };
    // Per phase; asked for every facility in every phase of every frame.
    using Costs = std::array<std::optional<FrameCost>, 4>;

    std::vector<Frame> frames_;
    Frame current_;
    std::array<uint64_t, kFrameCostCount> ticks_{};
    Clock::time_point frameStart_;
    uint64_t frameStamp_ = 0;
    bool inFrame_ = false;
    std::vector<Open> open_;
    std::unordered_map<const EngineSystem*, Costs> known_;
    std::vector<std::pair<std::string, FrameCost>> routineCosts_;
};

// Times a scope when a profiler is attached; costs one branch when none is.
class ProfileScope {
  public:
    ProfileScope(FrameProfiler* profiler, FrameCost cost) : profiler_(profiler) {
        if (profiler_) profiler_->enter(cost);
    }
    ~ProfileScope() {
        if (profiler_) profiler_->leave();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

  private:
    FrameProfiler* profiler_;
};

}  // namespace hewn
