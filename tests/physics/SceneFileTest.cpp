// Bodies, colliders, surfaces and agents read from a scene file by their field names.
#include <gtest/gtest.h>

#include "physics/PhysicsScene.h"
#include "platform/core/EngineHost.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/PhysicsSetup.h"

using namespace hewn;
using namespace hewn::test;

// Loads one scene of physics and navigation components through an engine whose registry knows both
// sets, then checks it twice over. The first checks read single fields back from the loaded
// components. The later ones run frames and use the physics world and the navigation surface, so a
// value that loads but has no effect is noticed too. The registry has to be filled before the
// load, because the file names its components only by type text.
TEST(PhysicsSceneFile, ComponentsLoadByNameAndSimulate) {
    TempDir dir;
    dir.write("scenes/S.json", R"({"objects": [
      {"name": "ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [20, 1, 20], "friction": 0.8}]},
      {"name": "plane", "scale": [4, 1, 4], "position": [30, 0, 0], "components": [
        {"type": "MeshCollider", "mesh": "plane"}]},
      {"name": "level", "components": [
        {"type": "NavMeshSurface", "agentRadius": 0.4, "cellSize": 0.25, "layerMask": 1}]},
      {"name": "rival", "position": [0, 2, 0], "components": [
        {"type": "Rigidbody", "mass": 2, "constraints": 112, "drag": 0.5},
        {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8,
         "direction": 1, "friction": 0},
        {"type": "SphereCollider", "isTrigger": true, "radius": 1.2},
        {"type": "NavMeshAgent", "speed": 5, "acceleration": 12, "angularSpeed": 360,
         "stoppingDistance": 0.5}]}
    ]})");
    auto registry = std::make_shared<ComponentRegistry>();
    registerPhysicsComponents(*registry);
    registerNavigationComponents(*registry);
    auto e = makeEngine(registry, dir.path);
    addPhysics(*e);
    addNavigation(*e);
    EngineHost(*e).loadSceneNow("scenes/S");

    GameObject* rival = e->scene().find("rival");
    ASSERT_NE(rival, nullptr);
    auto* rb = rival->getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 2);
    // The file gives the constraints as a plain number, and 112 has to arrive as exactly the
    // FreezeRotation value.
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
    auto* cap = rival->getComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(cap->height, 1.8f);
    EXPECT_FLOAT_EQ(cap->friction(), 0);
    EXPECT_TRUE(rival->getComponent<SphereCollider>()->isTrigger());
    auto* agent = rival->getComponent<NavMeshAgent>();
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
    auto* surface = e->scene().find("level")->getComponent<NavMeshSurface>();
    EXPECT_FLOAT_EQ(surface->cellSize, 0.25f);

    frames(*e, 120);
    // The ground box is centred at -0.5 and 1 high, so its top is at 0. The capsule's centre is
    // 0.9 up with half its height, 0.9, below it, so a body dropped from 2 comes to rest with its
    // origin at 0.
    EXPECT_NEAR(rival->transform().position().y, 0, 0.02f);
    Physics& physics = *e->system<Physics>();
    // The ground box spans x from -10 to 10, so at x = 31 the ray can't meet it. It starts at y =
    // 2 and reaches down to -3, crossing the plane at 0.
    auto hit = physics.raycast({31, 2, 1}, {0, -1, 0}, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name(), "plane");
    // The build comes before the agent's check, which needs a mesh under the landed agent.
    EXPECT_TRUE(surface->buildNavMesh());
    EXPECT_TRUE(agent->isOnNavMesh());
}
