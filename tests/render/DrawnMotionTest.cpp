// What the physics steps move is drawn between the last two steps: on 1/60 s frames over 0.02 s
// steps a body at a steady speed is drawn further on every frame (its transform stands still
// every sixth one), the follow camera too, and a jump is drawn where it lands.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/DrawnPoses.h"
#include "render/RenderFixture.h"

using namespace hewn;
using namespace hewn::test;

namespace {

constexpr float kSpeed = 1.5f;  // m/s along x
constexpr double kStep = 0.02;

// Moves its object in the physics ticks, as a follow camera or a kinematic platform does, and
// can make it jump: by `jump` in the given physics tick or frame tick.
class Mover : public Component {
  public:
    Vec3 velocity{kSpeed, 0, 0};
    Vec3 jump;
    Quat turn;
    int jumpInStep = -1, jumpInFrame = -1;
    int steps = 0, frames = 0;
    void fixedUpdate() override {
        ++steps;
        Vec3 p = transform().position() + velocity * static_cast<float>(kStep);
        if (steps == jumpInStep) leap(p);
        transform().setPosition(p);
    }
    void update() override {
        if (++frames != jumpInFrame) return;
        Vec3 p = transform().position();
        leap(p);
        transform().setPosition(p);
    }

  private:
    void leap(Vec3& p) {
        p += jump;
        transform().setRotation(turn * transform().rotation());
    }
};

struct World {
    std::unique_ptr<Engine> engine = makeEngine();
    World() { addPhysics(*engine); }
    // A body at the origin: dynamic with a steady velocity, or kinematic and moved in the ticks.
    GameObject& body(bool dynamic) {
        GameObject& o = engine->scene().createObject(dynamic ? "Dynamic" : "Kinematic");
        auto& rb = o.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setDrag(0);
        o.addComponent<BoxCollider>();
        if (dynamic) {
            rb.setVelocity({kSpeed, 0, 0});
        } else {
            rb.setIsKinematic(true);
            o.addComponent<Mover>();
        }
        return o;
    }
    Vec3 drawn(const Transform& t) {
        poses.prepare(*engine);
        return poses.position(t);
    }
    DrawnPoses poses;
};

}  // namespace

TEST(DrawnMotion, ASteadyBodyIsDrawnFurtherOnEveryFrameOneStepBehindGameTime) {
    for (bool dynamic : {true, false}) {
        SCOPED_TRACE(dynamic ? "dynamic, moved by its velocity" : "kinematic, moved in the ticks");
        World w;
        Transform& t = w.body(dynamic).transform();
        stepEngine(*w.engine, kFrame);  // no step yet
        stepEngine(*w.engine, kFrame);
        int stills = 0;
        float last = w.drawn(t).x, lastActual = t.position().x;
        for (int f = 3; f <= 62; ++f) {
            stepEngine(*w.engine, kFrame);
            const float x = w.drawn(t).x;
            stills += t.position().x == lastActual;
            lastActual = t.position().x;
            // Exactly where game time was one step ago: every frame as far as the last.
            EXPECT_NEAR(x - last, kSpeed * kFrame, 1e-4) << "frame " << f;
            EXPECT_NEAR(x, kSpeed * (w.engine->time().time - kStep), 1e-3) << "frame " << f;
            EXPECT_NEAR(w.drawn(t).y, 0, 1e-5);
            last = x;
        }
        // What the game sees stays as it was: one frame in six without a step.
        EXPECT_EQ(stills, 10);
    }
}

TEST(DrawnMotion, AJumpIsDrawnWhereItLandsAndASpawnWhereItStands) {
    struct Case {
        const char* name;
        Vec3 jump;
        float turnDegrees;
        bool inStep;  // in a physics tick, else in a frame tick
    };
    const Case cases[] = {
        {"warp in a physics tick", {5, 0, 3}, 0, true},
        {"reset in a frame tick", {-6, 0, 0}, 0, false},
        {"just over the jump distance", {StepMotion::kSnapDistance, 0, 0}, 0, true},
        {"turned about in a physics tick", {}, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject& o = w.body(false);
        auto* mover = o.getComponent<Mover>();
        mover->jump = c.jump;
        mover->turn = Quat::angleAxis(c.turnDegrees, Vec3::up());
        (c.inStep ? mover->jumpInStep : mover->jumpInFrame) = 20;
        Transform& t = o.transform();
        const float oneStep = kSpeed * static_cast<float>(kStep);
        bool jumped = false;
        for (int f = 1; f <= 40; ++f) {
            stepEngine(*w.engine, kFrame);
            Vec3 drawn = w.drawn(t);
            const bool now = c.inStep ? mover->steps >= 20 : mover->frames >= 20;
            if (now && !jumped) {
                // Its frame: at the new place (a frame-tick jump keeps the last step's slide,
                // which is less than a step), never on the way there.
                EXPECT_LE(distance(drawn, t.position()), c.inStep ? 1e-5f : oneStep + 1e-4f);
                EXPECT_LE(angleBetween(w.poses.rotation(t), t.rotation()), 1e-2f);
            }
            jumped = now;
            EXPECT_LE(distance(drawn, t.position()), oneStep + 1e-4f) << "frame " << f;
        }
    }
    // A body that joins in the middle of a run is drawn where it is until a step moves it;
    // one placed by a physics tick (a log popping out) is drawn where it was put.
    World w;
    frames(*w.engine, 2);
    Transform& t = w.body(false).transform();
    t.setPosition({2, 0, 0});
    EXPECT_EQ(w.drawn(t).x, 2.0f);
    Transform* popped = nullptr;
    struct Spawner : Component {
        World* world = nullptr;
        Transform** out = nullptr;
        void fixedUpdate() override {
            if (*out) return;
            *out = &world->body(false).transform();
            (*out)->setPosition({-3, 1, 0});
        }
    };
    auto& spawner = w.engine->scene().createObject("Spawner").addComponent<Spawner>();
    spawner.world = &w;
    spawner.out = &popped;
    stepEngine(*w.engine, kFrame);
    ASSERT_TRUE(popped);
    EXPECT_EQ(distance(w.drawn(*popped), popped->position()), 0.0f);
    EXPECT_GT(w.drawn(t).x, 2.0f);
    EXPECT_LT(w.drawn(t).x, t.position().x);
}

class DrawnMotionPicture : public RenderFixture {
  protected:
    // The column of the red box's middle, in pixels.
    float boxColumn() {
        std::vector<uint8_t> px = draw();
        double sum = 0;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Rgb c = at(px, x, y);
                if (c.r > 200 && c.g < 60 && c.b < 60) {
                    sum += x;
                    ++n;
                }
            }
        return n ? static_cast<float>(sum / n) : -1;
    }
};

TEST_F(DrawnMotionPicture, AMovingBodyAndAFollowCameraMoveThePictureOnEveryFrame) {
    for (bool cameraMoves : {false, true}) {
        SCOPED_TRACE(cameraMoves ? "the camera moves in the ticks" : "a body moves in the ticks");
        MeshRenderer& r = box({-0.6f, 0, 0}, {0.6f, 0.6f, 0.6f}, {1, 0, 0, 1}, true);
        camera->transform().setPosition({0, 0, -5});
        auto& mover = (cameraMoves ? camera->gameObject() : r.gameObject()).addComponent<Mover>();
        mover.velocity = {cameraMoves ? -4.0f : 4.0f, 0, 0};  // the box goes right on screen
        if (!cameraMoves) r.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
        stepEngine(*engine, kFrame);
        float last = boxColumn();
        ASSERT_GE(last, 0);
        for (int f = 2; f <= 14; ++f) {
            stepEngine(*engine, kFrame);
            const float x = boxColumn();
            EXPECT_GT(x, last + 0.5f) << "frame " << f << " stands still";
            last = x;
        }
        engine->scene().destroy(mover);
        engine->scene().destroy(r.gameObject());
        stepEngine(*engine, kFrame);
    }
}

// UI laid over the world (house signs, the HOME pin) projects through the camera as it is drawn:
// a point of a still box lands on the box's drawn middle on every frame while the camera moves
// in the ticks, where the camera's own pose is off by part of a step on most frames.
TEST_F(DrawnMotionPicture, AWorldPointProjectsWhereItIsDrawn) {
    const Vec3 middle{-0.6f, 0, 0};
    box(middle, {0.6f, 0.6f, 0.6f}, {1, 0, 0, 1}, true);
    camera->transform().setPosition({0, 0, -5});
    camera->gameObject().addComponent<Mover>().velocity = {-4.0f, 0, 0};
    stepEngine(*engine, kFrame);
    ASSERT_GE(boxColumn(), 0);
    int apart = 0;
    for (int f = 2; f <= 14; ++f) {
        stepEngine(*engine, kFrame);
        const float drawnAt = boxColumn() + 0.5f;  // pixel centres
        EXPECT_NEAR(camera->worldToDrawnScreenPoint(middle).x, drawnAt, 0.75f) << "frame " << f;
        apart += std::abs(camera->worldToScreenPoint(middle).x - drawnAt) > 1.5f;
    }
    EXPECT_GE(apart, 6) << "the camera's own pose should stand apart from the picture";
}
