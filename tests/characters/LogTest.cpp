// The movements of one log: pop-out, drop, and the delivery flight's rise and arrival.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/CharacterScene.h"

using namespace hewn;
using namespace hewn::test;

namespace {

class Carrier : public Movementparent {};

// Runs one delivery flight on `runner` and reports the highest point and the arrival.
struct Flight {
    // The log starts at height 0, so this is also its rise.
    float peak = 0;
    int arrivals = 0;
    // Seconds since the flight began, once fly has subtracted the start time. arrivalTime has no
    // meaning while arrivals is 0.
    double peakTime = 0, arrivalTime = 0;
};

// Steps the scene at a fixed frame time until the log is gone or 200 frames have passed.
Flight fly(double dt) {
    CharacterScene s;
    GameObject& runner = s.object("runner", {0, 0, 0});
    auto& carrier = runner.addComponent<Carrier>();
    characters::Log& item = s.freeLog({0, 0, 0});
    GameObject& tile = s.object("tile", {40, 0, 0});
    s.run(1, dt);  // the flight's first step reads the frame time
    Flight f;
    // The loop below watches a Ref because it turns false once the log is destroyed, while item
    // would dangle.
    Ref<GameObject> logObject = item.gameObject().ref();
    carrier.startRoutine(item.SimpleMOve(tile.transformRef(), [&] {
        ++f.arrivals;
        f.arrivalTime = s.engine->time().time;
    }));
    double start = s.engine->time().time;
    for (int i = 0; i < 200 && logObject; ++i) {
        float y = logObject->transform().position().y;
        // The strict comparison keeps the first frame at the top, so peakTime marks the end of the
        // rise.
        if (y > f.peak) {
            f.peak = y;
            f.peakTime = s.engine->time().time;
        }
        s.run(1, dt);
    }
    f.peakTime -= start;
    f.arrivalTime -= start;
    return f;
}

}  // namespace

TEST(Log, ReleasedLogIsFreeAfterItsPopOut) {
    CharacterScene s;
    s.ground();
    auto& catcher = s.character<Carrier>("catcher", {0, 0, 0});
    // While down, the catcher picks up nothing during set-up. It is back up before the timed part,
    // so that only the log's own collect flag holds the pickup off.
    catcher.isfall = true;
    s.run(1);
    GameObject& batch = s.engine->instantiate(
        *s.engine->resources().loadTemplate("characters/templates/Log"), Pose{{0, 0.3f, 0.9f}, {}});
    auto* item = batch.getComponent<characters::Log>();
    // With gravity out of play, the change in height comes from the pop-out alone.
    batch.getComponent<Rigidbody>()->setIsKinematic(true);
    float startY = batch.transform().position().y;
    catcher.isfall = false;
    s.runSeconds(0.18);
    // The log has finished rising by 0.18 s but is still closed to pickup; it becomes free before
    // 0.23 s.
    EXPECT_TRUE(item->collect);
    EXPECT_EQ(catcher.logindex, 0);
    // The pop-out rises one or two units along the log's up.
    float rise = batch.transform().position().y - startY;
    EXPECT_TRUE(std::fabs(rise - 1) < 0.05f || std::fabs(rise - 2) < 0.05f) << rise;
    s.runSeconds(0.05);
    EXPECT_EQ(catcher.logindex, 1);
    EXPECT_EQ(catcher._alllogs.size(), 1u);
}

TEST(Log, DroppedLogIsFreeAfterOneSecondAndStopsTurningAfterTwo) {
    CharacterScene s;
    s.ground();
    auto& carrier = s.character<Carrier>("carrier", {0, 0, 0});
    s.give(carrier, 1);
    characters::Log* item = carrier._alllogs[0]->gameObject().getComponent<characters::Log>();
    auto* body = item->gameObject().getComponent<Rigidbody>();
    carrier.ishit();
    // Moved out of reach, so that the carrier cannot pick the log up again once it is free.
    carrier.transform().setPosition({10, CharacterScene::kPivot, 10});
    EXPECT_EQ(item->transform().parent(), nullptr);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::None);
    for (Collider* c : item->gameObject().getComponents<Collider>()) EXPECT_TRUE(c->enabled());
    s.runSeconds(0.95);
    EXPECT_TRUE(item->collect);
    s.runSeconds(0.1);
    EXPECT_FALSE(item->collect);
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::None);
    // About 2.05 s after the drop, just past the moment the rotation is frozen.
    s.runSeconds(1);
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeRotation);
}

TEST(Log, DeliveryCallsBackOnceWhateverTheFrameRate) {
    // At 0.4 s a single frame is longer than the whole fly phase of about 0.27 s, which is where a
    // callback could get lost or come twice.
    for (double dt : {1.0 / 60, 1.0 / 30, 0.1, 0.4}) {
        Flight f = fly(dt);
        EXPECT_EQ(f.arrivals, 1) << "frame " << dt;
    }
}

TEST(Log, RiseDependsOnTheFrameRate) {
    struct Case {
        double dt;
        float rise;
    };
    // Doubling the frame time halves the part of the rise above 0.5: 10 units become 5.
    for (const Case& c : {Case{1.0 / 60, 10.5f}, Case{1.0 / 30, 5.5f}}) {
        Flight f = fly(c.dt);
        EXPECT_NEAR(f.peak, c.rise, 0.05f) << "frame " << c.dt;
        // The fly phase calls back about 0.27 s after it starts.
        EXPECT_NEAR(f.arrivalTime - f.peakTime, 0.27, 0.04) << "frame " << c.dt;
    }
}

TEST(Log, PickupFlightCutShortEndsWithoutTheCallback) {
    for (bool destroy : {true, false}) {
        CharacterScene s;
        GameObject& runner = s.object("runner", {0, 0, 0});
        auto& carrier = runner.addComponent<Carrier>();
        characters::Log& item = s.freeLog({0, 0, 0});
        GameObject& slot = s.object("slot", {0, 5, 0});
        int calls = 0;
        // The carrier runs the routine, so it goes on after the log is destroyed or freed and has
        // to notice that by itself.
        carrier.startRoutine(item.MOve(slot.transformRef(), [&] { ++calls; }));
        s.run(3);
        if (destroy)
            s.scene().destroy(item.gameObject());
        else
            item.collect = false;  // dropped meanwhile
        s.run(1);                  // the step that sees it still moves it once
        // A destroyed log must not be read, so the position stays at its default and goes unused.
        Vec3 midway = destroy ? Vec3{} : item.transform().position();
        s.run(60);
        EXPECT_EQ(calls, 0) << (destroy ? "destroyed" : "freed");
        if (!destroy) {
            EXPECT_TRUE(approx(item.transform().position(), midway, 0.01f));
            EXPECT_LT(midway.y, 4.5f);  // no snap to the slot
        }
    }
}
