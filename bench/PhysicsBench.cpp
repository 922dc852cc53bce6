// One physics step of a busy level: 10 velocity-driven characters, 100 loose logs and 60 static
// boxes on a ground; and the queries characters and the camera make every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace hewn;

// Builds a crowded physics scene, lets it settle, then times either whole steps or single queries
// against it. The BusyLevel owns the engine, while physics and characters point into it and must
// not outlive it. The step method sets the characters' velocities and then advances the
// simulation; the constructor uses it for settling and BM_PhysicsStep for measuring. The two query
// benchmarks never step, so their scene stays as the constructor left it.
struct BusyLevel {
    std::unique_ptr<Engine> engine;
    Physics* physics = nullptr;
    std::vector<Rigidbody*> characters;

    BusyLevel() {
        EngineConfig cfg;
        cfg.assets = HEWN_SOURCE_ASSETS;
        engine = std::make_unique<Engine>(cfg, nullptr);
        physics = &addPhysics(*engine);
        Scene& scene = engine->scene();
        auto place = [&](const char* name, Vec3 at) -> GameObject& {
            GameObject& o = scene.createObject(name);
            o.transform().setPosition(at);
            return o;
        };
        place("ground", {0, -0.5f, 0}).addComponent<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < 60; ++i) {
            // Six columns by ten rows: i = 13 is column 1, row 2, at x = -15, z = -17. A centre
            // height of 0.75 rests the 1.5 cube on the ground.
            float x = -25.0f + 10.0f * static_cast<float>(i % 6),
                  z = -27.0f + 5.0f * static_cast<float>(i / 6);
            place("box", {x, 0.75f, z}).addComponent<BoxCollider>().size = {1.5f, 1.5f, 1.5f};
        }
        for (int i = 0; i < 100; ++i) {
            // The grid is shifted by 2 and 1 when placed: i = 27 is column 7, row 2, at x = 10, z
            // = -9. Start heights cycle through 0.3, 0.4 and 0.5.
            float x = -20.0f + 4.0f * static_cast<float>(i % 10),
                  z = -18.0f + 4.0f * static_cast<float>(i / 10);
            GameObject& log = place("log", {x + 2, 0.3f + 0.1f * static_cast<float>(i % 3), z + 1});
            log.addComponent<Rigidbody>();
            auto& body = log.addComponent<CapsuleCollider>();
            body.radius = 0.2f;
            body.height = 1.2f;
            body.direction = 0;
            // A second, wider collider on the same body is a trigger, so it adds overlaps to
            // detect without pushing anything.
            auto& pickup = log.addComponent<SphereCollider>();
            pickup.radius = 0.6f;
            pickup.setIsTrigger(true);
        }
        for (int i = 0; i < 10; ++i) {
            GameObject& c = place("character", {-18.0f + 4 * static_cast<float>(i), 0, -22});
            auto& rb = c.addComponent<Rigidbody>();
            // With rotation frozen, contacts can't tip the character over while its velocity is
            // being set from outside.
            rb.setConstraints(RigidbodyConstraints::FreezeRotation);
            auto& cap = c.addComponent<CapsuleCollider>();
            cap.center = {0, 1, 0};
            cap.setFriction(0);
            auto& reach = c.addComponent<SphereCollider>();
            reach.center = {0, 1, 0.5f};
            reach.radius = 1;
            reach.setIsTrigger(true);
            characters.push_back(&rb);
        }
        // Must come last, as it drives the characters gathered above. It covers n = 0 to 99, two
        // simulated seconds.
        for (int i = 0; i < 100; ++i) step(i);  // logs settle
    }
    // Characters run in circles, as steering would have them.
    void step(int n) {
        for (size_t i = 0; i < characters.size(); ++i) {
            // A turn takes about 126 steps (2 pi / 0.05). Adding i sets neighbours one radian
            // apart, so they don't all head the same way.
            float a = 0.05f * static_cast<float>(n) + static_cast<float>(i);
            Vec3 v = characters[i]->velocity();
            // The vertical speed is carried over, so that steering doesn't cancel falling or
            // contact response.
            characters[i]->setVelocity({5 * std::cos(a), v.y, 5 * std::sin(a)});
        }
        physics->physicsStep(*engine, 0.02);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    BusyLevel level;
    // Carries on from the constructor's last step, 99, so the headings don't jump.
    int n = 100;
    for (auto _ : state) level.step(n++);
    // 100 logs plus 10 characters, written by hand: change it along with the constructor's loops.
    state.counters["bodies"] = 110;
    state.counters["static_boxes"] = 60;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

void BM_GroundProbeRay(benchmark::State& state) {
    BusyLevel level;
    float x = 0;
    for (auto _ : state) {
        // Moves the ray each time, so it doesn't repeat one spot: x climbs by 0.37 until it passes
        // 20, then restarts at -20.
        x = x > 20 ? -20 : x + 0.37f;
        benchmark::DoNotOptimize(level.physics->raycast({x, 1, 3}, {0, -1, 0}, 4));
    }
}
BENCHMARK(BM_GroundProbeRay)->Unit(benchmark::kMicrosecond);

// Normalizing the direction makes 32 a distance in world units: the sphere's centre goes from y =
// 15, z = -30 to about y = 3.1, z = -0.3.
void BM_CameraSweep(benchmark::State& state) {
    BusyLevel level;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            level.physics->sphereCastAll({0, 15, -30}, 1, Vec3{0, -12, 30}.normalized(), 32));
}
BENCHMARK(BM_CameraSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
