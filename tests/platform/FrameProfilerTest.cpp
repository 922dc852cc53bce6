// The frame profiler: one record per frame while attached, every second of a frame charged to
// exactly one cost, facilities sorted into their costs.
#include <gtest/gtest.h>

#include "platform/animation/AnimatorSystem.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "support/TestEngine.h"

namespace hewn {
namespace {

// Work in every phase: a frame tick, a routine each frame, and a facility of the tool's own.
class Busy : public Component {
  public:
    void start() override { startRoutine(loop()); }
    void update() override { engine().trace().event("tick"); }
    Routine loop() {
        for (;;) co_await next_frame();
    }
};

class ToolSystem : public EngineSystem {
  public:
    void beginFrame(Engine&) override { ++frames; }
    int frames = 0;
};

double sum(const FrameProfiler::Frame& f) {
    double s = 0;
    for (double x : f.seconds) s += x;
    return s;
}

TEST(FrameProfiler, RecordsOneFramePerStepWhileAttachedAndChargesEachSecondOnce) {
    auto e = test::makeEngine();
    addPhysics(*e);
    addNavigation(*e);
    addTweens(*e);
    auto& tool = EngineHost(*e).addSystem(std::make_unique<ToolSystem>());
    e->scene().createObject("Busy").addComponent<Busy>();
    FrameProfiler profiler;
    EngineHost(*e).setProfiler(&profiler);
    profiler.attributeSystem(tool, FrameCost::Tools);
    test::frames(*e, 30);
    EngineHost(*e).setProfiler(nullptr);
    test::frames(*e, 5);

    ASSERT_EQ(profiler.frames().size(), 30u);
    EXPECT_EQ(tool.frames, 35);
    for (const auto& f : profiler.frames()) {
        for (double s : f.seconds) EXPECT_GE(s, 0);
        // Nested scopes (trace lines inside ticks) count once: the costs add up to the frame.
        EXPECT_NEAR(sum(f), f.total, 1e-9);
    }
}

TEST(FrameProfiler, AScopeInsideOneOfTheSameCostPassesItsNestedTimeOut) {
    // A routine's scope inside the routines' own, and a query inside the routine: the query's
    // time is the query's only, however the scopes around it were merged.
    FrameProfiler p;
    p.beginFrame();
    p.enter(FrameCost::Routines);
    p.enter(FrameCost::Routines);
    p.enter(FrameCost::Queries);
    volatile uint64_t spin = 0;
    for (int i = 0; i < 200000; ++i) spin = spin + static_cast<uint64_t>(i);
    p.leave();
    p.leave();
    p.leave();
    p.endFrame();
    ASSERT_EQ(p.frames().size(), 1u);
    const auto& f = p.frames()[0];
    EXPECT_GT(f.seconds[static_cast<size_t>(FrameCost::Queries)], 0);
    EXPECT_NEAR(sum(f), f.total, 1e-9);
    EXPECT_LT(f.seconds[static_cast<size_t>(FrameCost::Routines)],
              f.seconds[static_cast<size_t>(FrameCost::Queries)]);
}

TEST(FrameProfiler, SortsFacilitiesByWhatTheyDo) {
    auto e = test::makeEngine();
    Physics& physics = addPhysics(*e);
    Navigation& navigation = addNavigation(*e);
    Tweens& tweens = addTweens(*e);
    auto& tool = EngineHost(*e).addSystem(std::make_unique<ToolSystem>());
    FrameProfiler p;
    p.attributeSystem(tool, FrameCost::Tools);
    p.attributeRoutines("Gamemanager", FrameCost::Scoreboard);
    struct Case {
        const EngineSystem* system;
        SystemPhase phase;
        FrameCost cost;
    } cases[] = {
        {&physics, SystemPhase::PhysicsStep, FrameCost::Physics},
        {&navigation, SystemPhase::PhysicsStep, FrameCost::Navigation},
        {&tweens, SystemPhase::AfterRoutines, FrameCost::Tweens},
        {&physics, SystemPhase::Begin, FrameCost::Input},
        {&tool, SystemPhase::Begin, FrameCost::Tools},
        {&tool, SystemPhase::End, FrameCost::Tools},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.costOf(*c.system, c.phase), c.cost) << frameCostName(c.cost);
    EXPECT_EQ(p.routineCost("Gamemanager"), FrameCost::Scoreboard);
    EXPECT_EQ(p.routineCost("Treemanager"), FrameCost::Routines);
}

}  // namespace
}  // namespace hewn
