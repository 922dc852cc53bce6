// Step climbing from contacts and from rays, and the stuck rescue.
#include <gtest/gtest.h>

#include "WorldScene.h"
#include "platform/core/EngineHost.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "world/StairClimb.h"
#include "world/StepClimber.h"
#include "world/playerstuck.h"
#include "world/stuckcollider.h"

using namespace hewn;

namespace {

// Checks how bodies get past low obstacles or out of a collider they are stuck in. Hand-built
// contacts go to a StepClimber, which acts on them at its next fixedUpdate(), so one climb can be
// checked without running the engine; a separate test lets physics drive a capsule into a real
// step. StairClimb is probed by one direct call with a box, or nothing, just ahead. The stuck
// tests run whole frames and watch a marked collider switch off and come back. Every test builds
// its own engine, so no scene carries over from one to another.
class StepClimberTest : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = test::makeWorldEngine();
    GameObject& body = test::objectAt(*engine, "Body", {0, 0, 0});
    // Members initialise in declaration order: addBody() needs body, and the climber is added once
    // the Rigidbody exists. Moving rb above body would use a reference that is not bound yet.
    Rigidbody& rb = addBody();
    StepClimber& climber = body.addComponent<StepClimber>();

    Rigidbody& addBody() {
        auto& r = body.addComponent<Rigidbody>();
        r.setUseGravity(false);
        return r;
    }
    // A box whose near face is at z = 0.5 and whose top is at `top`.
    BoxCollider& step(float top) {
        // The box stands on y = 0: for a top of 0.3 its centre is at 0.15 and it spans 0 to 0.3. A
        // depth of 1 around z = 1 gives z 0.5 to 1.5.
        GameObject& o = test::objectAt(*engine, "Step", {0, top / 2, 1.0f});
        auto& box = o.addComponent<BoxCollider>();
        box.size = {4, top, 1};
        return box;
    }
    static ContactPoint contact(Vec3 point, Vec3 normal, Collider* other) {
        ContactPoint cp;
        cp.point = point;
        cp.normal = normal;
        // Ground contacts pass null and leave the collider unset; face contacts name the step they
        // touch.
        if (other) cp.otherCollider = other->ref<Collider>();
        return cp;
    }
    // One tick at speed `before` with no contacts, then one at `now` with these contacts.
    void twoTicks(Vec3 before, Vec3 now, std::vector<ContactPoint> contacts) {
        // This tick has no contacts to act on, but it shows the climber `before`, the speed that a
        // successful climb must give back after the contact tick.
        rb.setVelocity(before);
        climber.fixedUpdate();
        rb.setVelocity(now);
        Collision c;
        c.contacts = std::move(contacts);
        // Plays the part of the physics step: the contacts are handed over here and the
        // fixedUpdate() after it uses them.
        climber.onCollisionStay(c);
        climber.fixedUpdate();
    }
};

TEST_F(StepClimberTest, StepsUpOnlyWithinItsThresholds) {
    struct Case {
        const char* what;
        Vec3 velocity;
        float groundNormalY;
        float faceNormalY;
        float faceY;  // contact height on the face
        float top;    // the step's top
        bool steps;
        // Rows that leave this out get Static, a step with a collider and no Rigidbody.
        enum Body { Static, Loose, Kinematic } body = Static;  // what the step is
    };
    // Rows come in pairs around a limit. The still body moves at about 0.0071 and the barely
    // moving one at 0.011, so the speed limit lies between them; the face normal and the contact
    // height are refused at exactly 0.01 and 0.4 and accepted just below.
    const Case cases[] = {
        {"a low step", {0, 0, 2}, 1, 0, 0.1f, 0.3f, true},
        {"still body", {0.005f, 0, 0.005f}, 1, 0, 0.1f, 0.3f, false},
        {"barely moving", {0.011f, 0, 0}, 1, 0, 0.1f, 0.3f, true},
        {"face normal Y just under 0.01", {0, 0, 2}, 1, 0.0099f, 0.1f, 0.3f, true},
        {"face normal Y at 0.01", {0, 0, 2}, 1, 0.01f, 0.1f, 0.3f, false},
        {"contact just under 0.4 up", {0, 0, 2}, 1, 0, 0.39f, 0.39f, true},
        {"contact exactly 0.4 up", {0, 0, 2}, 1, 0, 0.4f, 0.45f, false},
        {"top out of reach", {0, 0, 2}, 1, 0, 0.1f, 0.6f, false},
        {"only walls touched", {0, 0, 2}, 0.0001f, 0, 0.1f, 0.3f, false},
        // A loose log or a fallen character is no step: climbing a heap lifts one metres up.
        {"a loose body", {0, 0, 2}, 1, 0, 0.1f, 0.3f, false, Case::Loose},
        {"a body moved by the game", {0, 0, 2}, 1, 0, 0.1f, 0.3f, true, Case::Kinematic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCollider& s = step(c.top);
        if (c.body != Case::Static) {
            auto& r = s.gameObject().addComponent<Rigidbody>();
            r.setUseGravity(false);
            r.setIsKinematic(c.body == Case::Kinematic);
        }
        body.transform().setPosition({0, 0, 0});
        // Z is worked out so that the normal has length 1 and points back at the body: a Y of
        // 0.0099 gives a Z of about -0.99995.
        const Vec3 faceNormal =
            Vec3{0, c.faceNormalY, -std::sqrt(1 - c.faceNormalY * c.faceNormalY)};
        // A Y of 1 gives flat ground with Z = 0; a Y of 0.0001 gives a Z of nearly 1, in effect a
        // wall, which must not count as ground.
        const Vec3 groundNormal =
            Vec3{0, c.groundNormalY, std::sqrt(1 - c.groundNormalY * c.groundNormalY)};
        // The earlier speed of 3 differs from every row's own velocity, so the checks can tell a
        // restored speed from one that was left untouched.
        twoTicks({0, 0, 3}, c.velocity,
                 {contact({0, 0, 0}, groundNormal, nullptr),
                  contact({0, c.faceY, 0.5f}, faceNormal, &s)});
        if (c.steps) {
            // Just past the edge, on the top as the ray finds it; the pre-step speed comes back.
            EXPECT_NEAR(rb.position().y, c.top + 0.0001f, 3e-3f);
            EXPECT_NEAR(rb.position().z, 0.01f, 1e-5f);
            // The barely moving row has its velocity along X, yet X must stay 0 while Z moves by
            // 0.01: the shift does not follow the current velocity.
            EXPECT_NEAR(rb.position().x, 0.0f, 1e-6f);
            EXPECT_TRUE(approx(rb.velocity(), Vec3{0, 0, 3}));
        } else {
            EXPECT_TRUE(approx(rb.position(), Vec3{0, 0, 0}));
            EXPECT_TRUE(approx(rb.velocity(), c.velocity));
        }
        // The fixture's engine serves all rows, so this step has to go before the next one is
        // built in the same place, or the next row would meet both.
        s.gameObject().setActive(false);
    }
}

TEST_F(StepClimberTest, TheHighestGroundContactWinsAndTheEarlierOnTies) {
    BoxCollider& s = step(0.3f);
    // The first ground contact sits 0.35 below the face contact, too far for a 0.4 step with the
    // ray: a later, flatter one at 0.0 replaces it. An equally flat later one does not.
    twoTicks(
        {0, 0, 1}, {0, 0, 1},
        {contact({0, -0.35f, 0}, {0, 0.5f, -0.5f}, nullptr), contact({0, 0, 0}, {0, 1, 0}, nullptr),
         contact({0, -0.1f, 0}, {0, 1, 0}, nullptr), contact({0, 0.1f, 0.5f}, {0, 0, -1}, &s)});
    EXPECT_NEAR(rb.position().y, 0.3001f, 3e-3f);
}

TEST_F(StepClimberTest, ContactsAreUsedOnceAtTheNextTick) {
    BoxCollider& s = step(0.3f);
    twoTicks({0, 0, 1}, {0, 0, 1},
             {contact({0, 0, 0}, {0, 1, 0}, nullptr), contact({0, 0.1f, 0.5f}, {0, 0, -1}, &s)});
    const Vec3 once = rb.position();
    // No contacts were handed over since the last tick, so a body that moves here would be
    // climbing on stale ones.
    climber.fixedUpdate();
    EXPECT_TRUE(approx(rb.position(), once));
}

// Pushes its body forward at a steady speed, as the character controllers do.
class Driver : public Component {
  public:
    void fixedUpdate() override {
        auto* rb = gameObject().getComponent<Rigidbody>();
        // Y is kept from the physics, so gravity and the climb still act on the body; X is held at
        // 0 and Z at 2 on each physics step.
        rb->setVelocity({0, rb->velocity().y, 2});
    }
};

// The step spans z 2 to 4, and two seconds at speed 2 cover at most about 4 units. The climbing
// body must get past 2.5 and stand higher by the step's height; the blocked one stays short of the
// face at z = 2.
TEST(StepClimberRunTest, ABodyRunningIntoALowStepEndsUpOnIt) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case& c : {Case{0.3f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        auto engine = test::makeWorldEngine();
        test::objectAt(*engine, "Ground", {0, -0.5f, 0}).addComponent<BoxCollider>().size = {20, 1,
                                                                                             20};
        auto& step =
            test::objectAt(*engine, "Step", {0, c.height / 2, 3}).addComponent<BoxCollider>();
        step.size = {6, c.height, 2};
        GameObject& body = test::objectAt(*engine, "Body", {0, 0.6f, 0});
        auto& rb = body.addComponent<Rigidbody>();
        // Without this the capsule could tip over at the step's edge, and its height would no
        // longer tell what it stands on.
        rb.setFreezeRotation(true);
        auto& capsule = body.addComponent<CapsuleCollider>();
        capsule.radius = 0.15f;
        // Half of 1.2 is 0.6, so a body placed at y = 0.6 has its feet on the ground's top at y =
        // 0.
        capsule.height = 1.2f;
        capsule.setFriction(0);
        body.addComponent<Driver>();
        body.addComponent<StepClimber>();
        runEngine(*engine, 2.0);
        const Vec3 p = body.transform().position();
        if (c.climbs) {
            EXPECT_GT(p.z, 2.5f);
            EXPECT_NEAR(p.y - 0.6f, c.height, 0.05f);
        } else {
            EXPECT_LT(p.z, 2.0f);
            EXPECT_NEAR(p.y, 0.6f, 0.05f);
        }
    }
}

class StairClimbTest : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = test::makeWorldEngine();

    // A kinematic body at the origin facing +Z, the lower ray origin at its feet.
    GameObject& body() {
        return engine->instantiate(*engine->resources().loadTemplate("templates/StairBody"));
    }
    void box(Vec3 size) {
        // The near face is always 0.05 ahead of the origin: a depth of 0.3 puts the centre at z =
        // 0.2 and the far face at 0.35.
        GameObject& o = test::objectAt(*engine, "Stair", {0, size.y / 2, 0.05f + size.z / 2});
        o.addComponent<BoxCollider>().size = size;
    }
};

// A box 0.2 high is hit by the lower ray and passes under the upper one at 0.3; one 0.6 high
// blocks both. The narrow box is met by one probe and the wide one by three, which gives lifts of
// 0.04 and 0.12.
TEST_F(StairClimbTest, LiftsOncePerProbeWhoseLowerRayHitsAndUpperRayMisses) {
    struct Case {
        const char* what;
        Vec3 stair;  // size of the box just ahead; zero: none
        int lifts;
    };
    const Case cases[] = {{"nothing ahead", {0, 0, 0}, 0},
                          {"a narrow low step ahead", {0.1f, 0.2f, 0.3f}, 1},
                          {"a narrow wall ahead", {0.1f, 0.6f, 0.3f}, 0},
                          {"a wide low step", {4, 0.2f, 0.3f}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine = test::makeWorldEngine();
        if (c.stair.x > 0) box(c.stair);
        // The local name hides the fixture's body() from here on, even in its own initialiser, so
        // the call needs this->.
        GameObject* body = &this->body();
        StairClimb& sc = *body->getComponent<StairClimb>();
        EXPECT_FLOAT_EQ(body->transform().find("Upper")->position().y, 0.3f);
        sc.stepClimb();
        EXPECT_NEAR(body->transform().position().y, 2.0f * 0.02f * static_cast<float>(c.lifts),
                    1e-6f);
    }
}

class StuckTest : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = test::makeWorldEngine();

    Collider& zone(Vec3 at, bool marked) {
        GameObject& o = test::objectAt(*engine, marked ? "Stuck" : "Wall", at);
        auto& box = o.addComponent<BoxCollider>();
        box.size = {2, 2, 2};
        if (marked) o.addComponent<stuckcollider>();
        return box;
    }
    void character(Vec3 at) {
        GameObject& c = test::objectAt(*engine, "Character", at);
        // Kinematic, so the solid boxes it overlaps do not push it out and it stays inside the
        // zone.
        c.addComponent<Rigidbody>().setIsKinematic(true);
        c.addComponent<SphereCollider>().setIsTrigger(true);
        c.addComponent<playerstuck>();
    }
};

// The marked zone spans x -1 to 1 and the wall -0.2 to 1.8, so the character at 0.5 is inside both
// and only the marker tells them apart.
TEST_F(StuckTest, AMarkedZoneGoesOffForPointOneSecondsAndUnmarkedOnesAreLeftAlone) {
    Collider& stuck = zone({0, 0, 0}, true);
    Collider& wall = zone({0.8f, 0, 0}, false);
    character({0.5f, 0, 0});
    std::vector<double> offs, ons;
    bool was = true;
    for (int f = 0; f < 60; ++f) {
        test::frames(*engine, 1);
        // `was` holds the state before the change: if it was on, this is a switch-off, otherwise a
        // return.
        if (stuck.enabled() != was) (was ? offs : ons).push_back(engine->time().time);
        was = stuck.enabled();
        ASSERT_TRUE(wall.enabled());
    }
    ASSERT_GE(offs.size(), 2u);  // still inside when it comes back: it goes off again
    ASSERT_GE(ons.size(), 1u);
    // Changes are seen once a frame, so the return may be noticed up to one frame late, but the
    // next check does not let it come early.
    EXPECT_NEAR(ons[0] - offs[0], 0.1, 1.0 / 60 + 1e-6);
    EXPECT_GE(ons[0] - offs[0], 0.1 - 1e-6);
}

TEST_F(StuckTest, AZoneSwitchedOffComesBackWhenTheCharacterGoes) {
    Collider& stuck = zone({0, 0, 0}, true);
    character({0.5f, 0, 0});
    GameObject* who = nullptr;
    for (int f = 0; f < 10 && stuck.enabled(); ++f) test::frames(*engine, 1);
    ASSERT_FALSE(stuck.enabled());
    for (auto& o : engine->scene().objects())
        if (o->getComponent<playerstuck>()) who = o.get();
    // No frame runs after this, so the zone must come back during the deactivation itself and not
    // when its 0.1 seconds are over.
    who->setActive(false);
    EXPECT_TRUE(stuck.enabled());
}

}  // namespace
