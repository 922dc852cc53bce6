// Navigation mesh built from a small level, path queries, and agents walking through physics.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Counts the physics steps in which it overlaps a trigger.
class TriggerCount : public Component {
  public:
    int stays = 0;
    // Counts calls, not zones: one overlap lasting ten physics steps adds ten.
    void onTriggerStay(Collider&) override { ++stays; }
};

// A 20 x 20 floor with a wall across the middle (open at +X), and a walled-in pen in a corner.
struct NavScene {
    std::unique_ptr<Engine> engine;
    Navigation* nav = nullptr;
    NavMeshSurface* surface = nullptr;

    // The components are registered before the engine is made from the registry. The surface is
    // added but not built, so each test can put its own objects in place before it calls
    // buildNavMesh().
    NavScene() {
        auto registry = std::make_shared<ComponentRegistry>();
        registerPhysicsComponents(*registry);
        registerNavigationComponents(*registry);
        engine = makeEngine(registry);
        addPhysics(*engine);
        nav = &addNavigation(*engine);
        // Centred at -0.5 and 1 high, so the top of the floor is at y = 0, the height the tests
        // use for feet and destinations.
        box("floor", {0, -0.5f, 0}, {20, 1, 20});
        // The floor ends at x = 10, which leaves a 4 m gap as the only way between the two halves.
        box("wall", {-2, 1, 0}, {16, 2, 1});  // from x = -10 to 6
        // The pen's inside runs roughly from x = -10 to -4.25 and z = -9.5 to -6.25. It has no
        // west wall, because the floor's edge closes that side.
        box("penN", {-7, 1, -6}, {6, 2, 0.5f});
        box("penS", {-7, 1, -9.75f}, {6, 2, 0.5f});
        box("penE", {-4, 1, -7.9f}, {0.5f, 2, 4});
        surface = &engine->scene().createObject("level").addComponent<NavMeshSurface>();
    }
    // Adds no Rigidbody, so the box counts as static and goes into the navigation mesh.
    BoxCollider& box(const std::string& name, Vec3 at, Vec3 size) {
        GameObject& o = engine->scene().createObject(name);
        o.transform().setPosition(at);
        auto& b = o.addComponent<BoxCollider>();
        b.size = size;
        return b;
    }
    // The capsule's centre sits 1 m above the transform, so the object's position is at its feet.
    // Frozen rotation keeps physics from tipping the body over.
    NavMeshAgent& agent(Vec3 feet) {
        GameObject& o = engine->scene().createObject("rival");
        o.transform().setPosition(feet);
        o.addComponent<Rigidbody>().setConstraints(RigidbodyConstraints::FreezeRotation);
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.center = {0, 1, 0};
        cap.setFriction(0);
        auto& a = o.addComponent<NavMeshAgent>();
        a.speed = 4;
        return a;
    }
    // Checks done() before each frame, so a condition that already holds runs none. Running out of
    // time is not a failure in itself, so callers assert the result afterwards. A condition that
    // is always false simply runs the given time.
    void runUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int f = 0; f < static_cast<int>(maxSeconds / kFrame) && !done(); ++f)
            stepEngine(*engine, kFrame);
    }
};

// Distance on the ground plane. Height is left out because the mesh may lie a little off the
// floor.
float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

TEST(Navigation, BuildsFromStaticCollidersOnly) {
    NavScene s;
    // A loose crate and an agent's own capsule must not carve holes.
    GameObject& crate = s.engine->scene().createObject("crate");
    crate.transform().setPosition({5, 0.5f, 5});
    crate.addComponent<Rigidbody>();
    crate.addComponent<BoxCollider>();
    s.agent({5, 0, -5});
    ASSERT_TRUE(s.surface->buildNavMesh());
    EXPECT_GT(s.nav->polygonCount(), 0);
    // The mesh lies within a voxel height of the floor.
    auto onCrate = s.nav->samplePosition({5, 0, 5}, 0.3f);
    ASSERT_TRUE(onCrate);
    // A hole under the crate would push the nearest point aside or leave none within 0.3 m, so an
    // unmoved point shows the floor there is whole.
    EXPECT_NEAR(flat(*onCrate, {5, 0, 5}), 0, 1e-3f);
    // The wall spans z = -0.5 to 0.5, so from its middle line the nearest free floor is at least
    // 0.5 m away, beyond the 0.3 m search.
    EXPECT_FALSE(s.nav->samplePosition({-2, 0, 0}, 0.3f));  // inside the wall's footprint
}

TEST(Navigation, NothingWalkableIsReported) {
    auto registry = std::make_shared<ComponentRegistry>();
    registerNavigationComponents(*registry);
    auto engine = makeEngine(registry);
    // Only navigation is added and the scene has no collider, so the build finds no geometry. It
    // must return false and log the reason rather than leave an empty mesh that looks usable.
    Navigation& nav = addNavigation(*engine);
    auto& surface = engine->scene().createObject("level").addComponent<NavMeshSurface>();
    EXPECT_FALSE(surface.buildNavMesh());
    EXPECT_FALSE(nav.hasNavMesh());
    EXPECT_TRUE(engine->log().contains("navigation mesh not built"));
}

TEST(Navigation, PathStatusTellsPartialFromNone) {
    NavScene s;
    ASSERT_TRUE(s.surface->buildNavMesh());
    struct Case {
        const char* name;
        Vec3 start, end;
        PathStatus status;
    };
    const Case cases[] = {
        {"around the wall", {-5, 0, 5}, {-5, 0, -3}, PathStatus::Complete},
        {"into the pen", {-5, 0, 5}, {-7, 0, -8}, PathStatus::Partial},
        {"from off the mesh", {50, 0, 50}, {-5, 0, -3}, PathStatus::None},
    };
    for (const Case& c : cases) {
        NavMeshPath p = s.nav->calculatePath(c.start, c.end);
        EXPECT_EQ(p.status, c.status) << c.name;
        // A path with status None has no corners, so the checks below, which read front(), must be
        // skipped.
        if (c.status == PathStatus::None) {
            EXPECT_TRUE(p.corners.empty()) << c.name;
            continue;
        }
        ASSERT_GE(p.corners.size(), 2u) << c.name;
        EXPECT_LT(flat(p.corners.front(), c.start), 0.5f) << c.name;
    }
    NavMeshPath around = s.nav->calculatePath({-5, 0, 5}, {-5, 0, -3});
    // The way round passes the wall's open end, beyond x = 6.
    float east = -100;
    for (Vec3 c : around.corners) east = std::max(east, c.x);
    // Both ends are at x = -5, so only a detour round the wall's end can bring a corner past 6.
    EXPECT_GT(east, 6);
    EXPECT_LT(flat(around.corners.back(), {-5, 0, -3}), 0.1f);
}

TEST(Navigation, AgentWalksAroundObstacleAndArrives) {
    NavScene s;
    NavMeshAgent& a = s.agent({-5, 0, 5});
    ASSERT_TRUE(s.surface->buildNavMesh());
    EXPECT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({-5, 0, -3}));
    EXPECT_TRUE(a.pathPending());
    float east = -100;
    // The condition also does the measuring: it runs before each frame and keeps the furthest east
    // the agent has been.
    s.runUntil(
        [&] {
            east = std::max(east, a.transform().position().x);
            // Both flags are needed, since hasPath() is also false while a path is still being
            // planned. The distance check then tells arrival from a path that was dropped on the
            // way.
            return a.hasPath() == false && !a.pathPending() &&
                   flat(a.transform().position(), {-5, 0, -3}) < 0.3f;
        },
        20);
    Vec3 p = a.transform().position();
    EXPECT_LT(flat(p, {-5, 0, -3}), 0.3f);
    EXPECT_GT(east, 6);          // went round, not through
    EXPECT_NEAR(p.y, 0, 0.05f);  // stood on the floor all the way
    EXPECT_FALSE(a.hasPath());
    EXPECT_NEAR(a.remainingDistance(), 0, 1e-6f);
    stepEngine(*s.engine, kFrame);
    EXPECT_LT(a.velocity().length(), 0.05f);
}

TEST(Navigation, HaltThenNewDestinationMovesAgain) {
    NavScene s;
    NavMeshAgent& a = s.agent({0, 0, 5});
    ASSERT_TRUE(s.surface->buildNavMesh());
    a.setDestination({8, 0, 5});
    s.runUntil([] { return false; }, 0.5);
    // Warping to where it already stands, halting and dropping the path are combined here, and
    // together they must leave no leftover speed or route.
    a.warp(a.transform().position());
    a.setIsStopped(true);
    a.resetPath();
    Vec3 halted = a.transform().position();
    s.runUntil([] { return false; }, 1);
    // At its speed of 4 the agent could cover up to 4 m in this second, so 0.02 m leaves no room
    // for coasting.
    EXPECT_LT(flat(a.transform().position(), halted), 0.02f);  // stopped dead, no coasting
    EXPECT_TRUE(a.isStopped());
    a.setDestination({0, 0, 8});
    // A new destination lifts the halt by itself. No setIsStopped(false) is needed before the
    // agent walks on.
    EXPECT_FALSE(a.isStopped());
    s.runUntil([&] { return flat(a.transform().position(), {0, 0, 8}) < 0.3f; }, 10);
    EXPECT_LT(flat(a.transform().position(), {0, 0, 8}), 0.3f);
}

TEST(Navigation, WarpMovesWithoutAPath) {
    NavScene s;
    NavMeshAgent& a = s.agent({-5, 0, 5});
    ASSERT_TRUE(s.surface->buildNavMesh());
    // The far side of the wall, where walking would take the long way round.
    ASSERT_TRUE(a.warp({-5, 0, -3}));
    // Checked before any frame has run: the warp moves the transform at once.
    EXPECT_LT(flat(a.transform().position(), {-5, 0, -3}), 1e-4f);
    EXPECT_FALSE(a.hasPath());
    // A second of frames shows that neither physics nor the crowd pulls the agent back to its old
    // place.
    s.runUntil([] { return false; }, 1);
    EXPECT_LT(flat(a.transform().position(), {-5, 0, -3}), 0.05f);
    // A refused warp returns false and must leave the position as it was, which the next line
    // checks.
    EXPECT_FALSE(a.warp({50, 0, 50}));  // off the mesh: nothing happens
    EXPECT_LT(flat(a.transform().position(), {-5, 0, -3}), 0.05f);
}

TEST(Navigation, AgentMovesItsBodySoTriggersStillHappen) {
    NavScene s;
    GameObject& zone = s.engine->scene().createObject("zone");
    zone.transform().setPosition({4, 1, 5});
    // The zone covers x = 3.5 to 4.5 and z = 3 to 7, across the agent's straight line along z = 5
    // from x = 0 to 8.
    auto& box = zone.addComponent<BoxCollider>();
    box.size = {1, 2, 4};
    box.setIsTrigger(true);
    NavMeshAgent& a = s.agent({0, 0, 5});
    // The counter sits on the agent, not on the zone, so it is the walking body's side that must
    // get the trigger messages.
    auto& count = a.gameObject().addComponent<TriggerCount>();
    ASSERT_TRUE(s.surface->buildNavMesh());
    a.setDestination({8, 0, 5});
    s.runUntil([&] { return flat(a.transform().position(), {8, 0, 5}) < 0.3f; }, 10);
    EXPECT_GT(count.stays, 0);
    // The agent turned to face its way (+X).
    EXPECT_GT(a.transform().forward().x, 0.9f);
}

TEST(Navigation, ARebuildFollowsTheLevelAndKeepsAgentsGoing) {
    NavScene s;
    ASSERT_TRUE(s.surface->buildNavMesh());
    EXPECT_FALSE(s.nav->samplePosition({-2, 0, 0}, 0.3f));  // the wall
    NavMeshAgent& a = s.agent({5, 0, -5});
    // This agent is created after the mesh was built, so it needs a frame to join the crowd before
    // it can take a destination.
    stepEngine(*s.engine, kFrame);
    ASSERT_TRUE(a.setDestination({5, 0, 5}));
    // The same level again: the agent still walks to where it was sent.
    ASSERT_TRUE(s.surface->buildNavMesh());
    // The destination is not given again after the second build. Reaching it shows that the agent
    // carried it over to the new mesh.
    s.runUntil([&] { return flat(a.transform().position(), {5, 0, 5}) < 0.5f; }, 10);
    EXPECT_LT(flat(a.transform().position(), {5, 0, 5}), 0.5f);
    // A changed level is built anew: the wall is gone.
    s.engine->scene().destroy(s.engine->scene().find("wall")->transform().gameObject());
    // A frame runs between the destroy and the rebuild, so the wall is gone before the level's
    // colliders are gathered again.
    stepEngine(*s.engine, kFrame);
    ASSERT_TRUE(s.surface->buildNavMesh());
    // The same probe failed at the start of the test, so the change comes from the rebuild alone.
    EXPECT_TRUE(s.nav->samplePosition({-2, 0, 0}, 0.3f));
}
