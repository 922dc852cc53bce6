// Resting bodies go quiet: a kinematic body that has not moved for a while, and the triggers of
// a body at rest, stop reporting stays (without an exit) and report again once woken.
#include <gtest/gtest.h>

#include "physics/PhysicsScene.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Seconds after which an untouched body counts as resting.
constexpr double kRest = 3;

TEST(RestingContacts, UnmovedKinematicBodyGoesQuietAndWakesWhenMoved) {
    PhysicsScene s;
    s.ground();
    GameObject& block = s.object("block", {0, 0.5f, 0});
    block.addComponent<Rigidbody>().setIsKinematic(true);
    block.addComponent<BoxCollider>();
    auto& log = block.addComponent<ContactLog>();
    s.runSeconds(kRest);
    ASSERT_EQ(log.collisionEnter, 1);
    int stays = log.collisionStay;
    s.runSeconds(1);
    EXPECT_EQ(log.collisionStay, stays);
    EXPECT_EQ(log.collisionExit, 0);

    block.transform().translate({0.01f, 0, 0});
    s.run(10);
    EXPECT_GT(log.collisionStay, stays);
    EXPECT_EQ(log.collisionEnter, 1);
    EXPECT_EQ(log.collisionExit, 0);
}

// Two dropped logs side by side: a solid box each and a pickup sphere that overlaps the other's.
struct Pile : PhysicsScene {
    ContactLog* logs[2];
    Pile() {
        ground();
        for (int i = 0; i < 2; ++i) {
            GameObject& o = object(i ? "b" : "a", {i ? 0.6f : -0.6f, 0.25f, 0});
            o.addComponent<Rigidbody>();
            o.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
            auto& pickup = o.addComponent<SphereCollider>();
            pickup.radius = 1;
            pickup.setIsTrigger(true);
            logs[i] = &o.addComponent<ContactLog>();
        }
    }
};

TEST(RestingContacts, TriggersOfRestingBodiesGoQuietButStillMeetWhatMoves) {
    Pile s;
    s.runSeconds(kRest);
    int stays = s.logs[0]->triggerStay;
    ASSERT_GT(stays, 0);
    s.runSeconds(1);
    EXPECT_EQ(s.logs[0]->triggerStay, stays);
    EXPECT_EQ(s.logs[0]->triggerExit, 0);

    // A character walks up to the pile: it and the log it reaches get their trigger calls.
    GameObject& c = s.character("walker", {-3.5f, 0, 0});
    c.addComponent<VelocityDriver>().velocity = {2, 0, 0};
    auto& walker = c.addComponent<ContactLog>();
    s.runSeconds(0.8);
    EXPECT_EQ(walker.triggerEnter, 1);
    EXPECT_GT(walker.triggerStay, 0);
    EXPECT_GT(s.logs[0]->triggerStay, stays);
    EXPECT_EQ(s.logs[0]->triggerExit, 0);
}

}  // namespace
