// Trigger and collision callbacks: every step while touching, switched-off colliders, objects
// that leave or are destroyed, both sides of a character collision, and callbacks that destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "physics/PhysicsScene.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// A static trigger zone and a kinematic body inside it, each with a log.
struct TriggerScene : PhysicsScene {
    GameObject& zone = object("zone", {0, 0, 0});
    GameObject& visitor = object("visitor", {0, 0, 0});
    BoxCollider& zoneBox = zone.addComponent<BoxCollider>();
    ContactLog& zoneLog = zone.addComponent<ContactLog>();
    ContactLog& visitorLog = visitor.addComponent<ContactLog>();
    StepCounter& steps = zone.addComponent<StepCounter>();
    TriggerScene() {
        zoneBox.size = {4, 4, 4};
        zoneBox.setIsTrigger(true);
        visitor.addComponent<Rigidbody>().setIsKinematic(true);
        visitor.addComponent<SphereCollider>();
    }
};

}  // namespace

TEST(Contacts, TriggerStayEveryStepOnBothSides) {
    TriggerScene s;
    s.run(30);
    EXPECT_GT(s.steps.steps, 10);
    for (ContactLog* log : {&s.zoneLog, &s.visitorLog}) {
        EXPECT_EQ(log->triggerEnter, 1);
        EXPECT_EQ(log->triggerStay, s.steps.steps);
        EXPECT_EQ(log->triggerExit, 0);
    }
    EXPECT_EQ(s.zoneLog.others.front(), "visitor");
    EXPECT_EQ(s.visitorLog.others.front(), "zone");
}

TEST(Contacts, SwitchedOffColliderReportsNothingThenComesBack) {
    TriggerScene s;
    s.run(10);
    s.zoneBox.setEnabled(false);
    int stays = s.visitorLog.triggerStay;
    s.run(10);
    EXPECT_EQ(s.visitorLog.triggerExit, 1);
    EXPECT_EQ(s.visitorLog.triggerStay, stays);
    s.zoneBox.setEnabled(true);
    int stepsBefore = s.steps.steps;
    s.run(10);
    EXPECT_EQ(s.visitorLog.triggerEnter, 2);
    EXPECT_EQ(s.visitorLog.triggerStay, stays + s.steps.steps - stepsBefore);
}

TEST(Contacts, LeavingEndsTheOverlapAtTheNextStep) {
    TriggerScene s;
    s.run(10);
    s.visitor.transform().setPosition({10, 0, 0});
    int stepsBefore = s.steps.steps;
    while (s.steps.steps == stepsBefore) s.run(1);
    EXPECT_EQ(s.zoneLog.triggerExit, 1);
    EXPECT_EQ(s.visitorLog.triggerExit, 1);
}

TEST(Contacts, DestroyedObjectSendsExit) {
    TriggerScene s;
    s.run(10);
    s.scene().destroy(s.visitor);
    s.run(1);
    EXPECT_EQ(s.zoneLog.triggerExit, 1);
    int stays = s.zoneLog.triggerStay;
    s.run(10);
    EXPECT_EQ(s.zoneLog.triggerStay, stays);
}

TEST(Contacts, TriggerOnAChildReachesTheBodyObject) {
    PhysicsScene s;
    GameObject& zone = s.object("zone", {0, 0, 0});
    auto& box = zone.addComponent<BoxCollider>();
    box.size = {4, 4, 4};
    box.setIsTrigger(true);
    GameObject& body = s.object("body", {0, 5, 0});
    body.addComponent<Rigidbody>().setIsKinematic(true);
    GameObject& hand = s.object("hand", {0, 0, 0}, &body.transform());
    hand.addComponent<SphereCollider>();
    auto& bodyLog = body.addComponent<ContactLog>();
    auto& handLog = hand.addComponent<ContactLog>();
    s.run(10);
    EXPECT_EQ(bodyLog.triggerEnter, 1);
    EXPECT_EQ(handLog.triggerEnter, 1);
}

TEST(Contacts, BodyTriggerMeetsStaticSolidCollider) {
    // A character's reach trigger against a plain static box (a stuck zone, a wall).
    PhysicsScene s;
    s.ground();
    BoxCollider& wall = s.staticBox("wall", {1.2f, 1, 0}, {1, 2, 1});
    auto& wallLog = wall.gameObject().addComponent<ContactLog>();
    GameObject& c = s.character("c", {0, 0, 0});
    auto& reach = c.addComponent<SphereCollider>();
    reach.center = {0, 1, 0};
    reach.radius = 1;
    reach.setIsTrigger(true);
    auto& log = c.addComponent<ContactLog>();
    s.run(10);
    EXPECT_GT(log.triggerStay, 0);
    EXPECT_GT(wallLog.triggerStay, 0);
    EXPECT_NE(std::find(log.others.begin(), log.others.end(), "wall"), log.others.end());
    // The character's own capsule never meets its own trigger.
    EXPECT_EQ(std::find(log.others.begin(), log.others.end(), "c"), log.others.end());
}

// Two characters running into each other, each driven as the game drives it.
struct PairCase {
    const char* name;
    bool aKinematic, bKinematic;
};
class CharacterPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(CharacterPair, BothGetTheCollisionWithNormalsTowardThemselves) {
    PairCase pc = GetParam();
    PhysicsScene s;
    s.ground();
    GameObject& a = s.character("a", {-2, 0, 0}, pc.aKinematic);
    GameObject& b = s.character("b", {2, 0, 0}, pc.bKinematic);
    auto& logA = a.addComponent<ContactLog>();
    auto& logB = b.addComponent<ContactLog>();
    auto drive = [&](GameObject& o, bool kinematic, float vx) {
        if (kinematic) return;  // moved below, through its transform
        o.addComponent<VelocityDriver>().velocity = {vx, 0, 0};
    };
    drive(a, pc.aKinematic, 2);
    drive(b, pc.bKinematic, -2);
    auto met = [](ContactLog& l, const char* other) { return l.lastWith.count(other) > 0; };
    for (int f = 0; f < 120 && !(met(logA, "b") && met(logB, "a")); ++f) {
        if (pc.aKinematic) a.transform().translate({2 * static_cast<float>(kFrame), 0, 0});
        if (pc.bKinematic) b.transform().translate({-2 * static_cast<float>(kFrame), 0, 0});
        s.run(1);
    }
    ASSERT_TRUE(met(logA, "b"));
    ASSERT_TRUE(met(logB, "a"));
    for (auto [log, other, sign] : {std::tuple{&logA, "b", -1.0f}, std::tuple{&logB, "a", 1.0f}}) {
        const Collision& c = log->lastWith[other];
        ASSERT_FALSE(c.contacts.empty());
        for (const ContactPoint& p : c.contacts) EXPECT_GT(p.normal.x * sign, 0.9f) << other;
        EXPECT_EQ(c.contacts.front().otherCollider.get(), c.collider.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, CharacterPair,
                         ::testing::Values(PairCase{"velocity_velocity", false, false},
                                           PairCase{"velocity_kinematic", false, true},
                                           PairCase{"kinematic_kinematic", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Destroys whatever touches it and switches its own trigger off, from inside the callback.
class Destroyer : public Component {
  public:
    void onTriggerEnter(Collider& other) override {
        scene().destroy(other.gameObject());
        if (auto* c = gameObject().getComponent<Collider>()) c->setEnabled(false);
    }
};

}  // namespace

TEST(Contacts, CallbacksMayDestroyAndSwitchOff) {
    PhysicsScene s;
    GameObject& zone = s.object("zone", {0, 0, 0});
    auto& box = zone.addComponent<BoxCollider>();
    box.size = {6, 6, 6};
    box.setIsTrigger(true);
    zone.addComponent<Destroyer>();
    std::vector<ContactLog*> logs;
    for (int i = 0; i < 5; ++i) {
        GameObject& o = s.object("visitor", {static_cast<float>(i) - 2, 0, 0});
        o.addComponent<Rigidbody>().setIsKinematic(true);
        o.addComponent<SphereCollider>();
        logs.push_back(&o.addComponent<ContactLog>());
    }
    s.run(1);  // no step yet at the first frame; the next frames deliver
    s.run(5);
    // Every visitor was reached once before the zone switched off; the zone's own log is not
    // needed: the visitors are gone now and nothing else happens.
    EXPECT_EQ(s.scene().find("visitor"), nullptr);
    s.run(5);
}

// Pairs that push nothing form only when a component on either side hears them; one that
// arrives later, on the collider's object or on its body's, still gets every callback.
TEST(Contacts, ListenerAddedLaterHearsPairsNobodyHeardBefore) {
    struct Case {
        const char* name;
        bool trigger;        // the zone is a trigger, else a solid the body rests in
        bool onZone;         // the listener goes on the zone, else on the body's object
        bool childCollider;  // the body's sphere sits on a child object
    };
    const Case cases[] = {
        {"trigger, listener on the zone", true, true, false},
        {"trigger, listener on the body", true, false, false},
        {"trigger, listener on the body above its collider", true, false, true},
        {"kinematic in a solid, listener on the body", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        BoxCollider& zone = s.staticBox("zone", {0, 0, 0}, {4, 4, 4});
        zone.setIsTrigger(c.trigger);
        GameObject& body = s.object("body", {0, 0, 0});
        body.addComponent<Rigidbody>().setIsKinematic(true);
        GameObject& shape =
            c.childCollider ? s.object("shape", {0, 0, 0}, &body.transform()) : body;
        shape.addComponent<SphereCollider>();
        s.run(10);
        GameObject& listener = c.onZone ? zone.gameObject() : body;
        ContactLog& log = listener.addComponent<ContactLog>();
        s.run(10);
        EXPECT_EQ(c.trigger ? log.triggerEnter : log.collisionEnter, 1);
        EXPECT_GT(c.trigger ? log.triggerStay : log.collisionStay, 0);
    }
}
