// Bodies under gravity and game code: resting, velocity-driven characters, teleports, kinematic
// bodies and colliders on children.
#include <gtest/gtest.h>

#include "physics/PhysicsScene.h"

using namespace hewn;
using namespace hewn::test;

TEST(Bodies, CapsuleFallsOnBoxAndRests) {
    PhysicsScene s;
    s.ground();
    GameObject& c = s.character("capsule", {0, 4, 0});
    auto& log = c.addComponent<ContactLog>();
    s.runSeconds(3);
    auto* rb = c.getComponent<Rigidbody>();
    EXPECT_NEAR(c.transform().position().y, 0, 0.02f);
    EXPECT_NEAR(rb->velocity().length(), 0, 0.05f);
    EXPECT_EQ(log.collisionEnter, 1);
    ASSERT_FALSE(log.lastCollision.contacts.empty());
    // The ground pushes the capsule up.
    EXPECT_GT(log.lastCollision.contacts.front().normal.y, 0.99f);
    EXPECT_EQ(log.lastCollision.gameObject()->name(), "ground");
}

TEST(Bodies, VelocityDrivenCharacterSlidesAlongWallAndClimbsNothing) {
    PhysicsScene s;
    s.ground();
    s.staticBox("wall", {0, 1.5f, 2}, {40, 3, 1});
    GameObject& c = s.character("runner", {0, 0, 0});
    // Diagonally into the wall: the push into it is lost, the run along it stays.
    c.addComponent<VelocityDriver>().velocity = {3, 0, 3};
    s.runSeconds(2);
    Vec3 p = c.transform().position();
    EXPECT_NEAR(p.z, 1.0f, 0.05f);  // against the wall face (wall at 1.5, radius 0.5)
    EXPECT_NEAR(p.y, 0, 0.02f);     // neither climbs the wall nor sinks
    EXPECT_GT(p.x, 3 * 2 * 0.9f);   // slides at close to full speed
    EXPECT_NEAR(c.transform().rotation().w, 1, 1e-4f);  // rotation stays frozen
}

TEST(Bodies, CharacterCrossesBoxSeamsAtItsHeight) {
    PhysicsScene s;
    for (int i = 0; i < 8; ++i) s.staticBox("tile", {-7.0f + 2 * i, -0.5f, 0}, {2, 1, 4});
    GameObject& c = s.character("runner", {-7, 0, 0});
    // Bullet bumps a capsule up at every seam, more the faster it runs (7 mm at 4 m/s).
    c.addComponent<VelocityDriver>().velocity = {3, 0, 0};
    float lowest = 1, highest = -1;
    for (int f = 0; f < 150; ++f) {
        s.run(1);
        if (f < 30) continue;  // settled on the first tile
        lowest = std::min(lowest, c.transform().position().y);
        highest = std::max(highest, c.transform().position().y);
    }
    EXPECT_GT(c.transform().position().x, 0);
    EXPECT_GT(lowest, -0.004f);
    EXPECT_LT(highest, 0.004f);
}

TEST(Bodies, CharacterIsStoppedByAnother) {
    PhysicsScene s;
    s.ground();
    GameObject& a = s.character("a", {-3, 0, 0});
    GameObject& b = s.character("b", {3, 0, 0});
    a.addComponent<VelocityDriver>().velocity = {2, 0, 0};
    b.addComponent<VelocityDriver>().velocity = {-2, 0, 0};
    s.runSeconds(4);
    float gap = b.transform().position().x - a.transform().position().x;
    EXPECT_NEAR(gap, 1.0f, 0.05f);  // two radii apart, pressing but not passing
}

TEST(Bodies, MovedTransformTeleportsTheBody) {
    PhysicsScene s;
    s.ground();
    GameObject& c = s.character("c", {0, 0, 0});
    s.run(10);
    c.transform().setPosition({5, 0, 5});
    // A ray sees it at once, before any step.
    auto hit = s.physics->raycast({5, 5, 5}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->gameObject(), &c);
    s.run(10);
    EXPECT_NEAR(c.transform().position().x, 5, 1e-3f);
    EXPECT_NEAR(c.transform().position().z, 5, 1e-3f);
}

TEST(Bodies, KinematicBodyFollowsItsTransformAndPushes) {
    PhysicsScene s;
    s.ground();
    GameObject& pusher = s.character("pusher", {0, 0, 0}, true);
    GameObject& crate = s.object("crate", {1.5f, 0.5f, 0});
    crate.addComponent<Rigidbody>();
    crate.addComponent<BoxCollider>();
    s.run(20);
    for (int f = 0; f < 60; ++f) {
        pusher.transform().translate({0.05f, 0, 0});
        s.run(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 3, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 0, 1e-4f);  // no gravity on a kinematic body
    EXPECT_GT(crate.transform().position().x, 3.4f);
}

TEST(Bodies, ChildCollidersMoveWithTheirBody) {
    PhysicsScene s;
    s.ground();
    GameObject& body = s.object("body", {0, 3, 0});
    body.addComponent<Rigidbody>();
    GameObject& part = s.object("part", {2, 3, 0}, &body.transform());
    part.addComponent<BoxCollider>();
    EXPECT_EQ(part.getComponent<BoxCollider>()->attachedRigidbody(),
              body.getComponent<Rigidbody>());
    s.runSeconds(3);
    // The child's box rests on the ground; the body origin sits level with it.
    EXPECT_NEAR(part.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(part.transform().position().x - body.transform().position().x, 2, 0.02f);
}

TEST(Bodies, ConstraintsFreezeAxesAndCanBeRemoved) {
    PhysicsScene s;
    GameObject& o = s.object("o", {0, 10, 0});
    auto& rb = o.addComponent<Rigidbody>();
    o.addComponent<SphereCollider>();
    rb.setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb.setAngularVelocity({0, 0, 5});
    s.runSeconds(1);
    EXPECT_NEAR(o.transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(o.transform().rotation().w, 1, 1e-4f);
    rb.removeAllConstraints();
    s.runSeconds(1);
    EXPECT_LT(o.transform().position().y, 7);
}

TEST(Bodies, KinematicSwitchKeepsGravityAndFilter) {
    PhysicsScene s;
    s.ground();
    GameObject& log = s.object("log", {0, 2, 0});
    auto& rb = log.addComponent<Rigidbody>();
    log.addComponent<BoxCollider>();
    rb.setIsKinematic(true);
    s.runSeconds(1);
    EXPECT_NEAR(log.transform().position().y, 2, 1e-4f);
    rb.setIsKinematic(false);
    s.runSeconds(2);
    EXPECT_NEAR(log.transform().position().y, 0.5f, 0.02f);  // falls, and lands on the ground
}
