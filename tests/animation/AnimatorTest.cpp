// Animators: clip events at their time once per loop, speed from a parameter, transitions and
// triggers that are used once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/animation/AnimationSetup.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "support/TestEngine.h"

using namespace hewn;

namespace {

// The relay that a character's model carries: the strike event reaches it.
class StrikeCounter : public Component {
  public:
    // Times rather than a count, so a test can check when each strike came as well as how many
    // there were.
    std::vector<double> strikes;  // game time of each
    void hitno() { strikes.push_back(engine().time().time); }
    static void reflect(FieldTable<StrikeCounter>& t) {
        t.operation("hitno", &StrikeCounter::hitno);
    }
};

// Small round lengths keep the expected times easy to work out. Only Chop has its speed scaled by
// a parameter, and fall does not loop, so Hit lasts 0.5 s until its exitTime of 1 sends it back to
// Idle.
constexpr const char* kController = R"({
  "parameters": [
    {"name": "Move", "type": "bool"},
    {"name": "Attack", "type": "bool"},
    {"name": "cutting", "type": "float", "default": 1},
    {"name": "hit", "type": "trigger"}
  ],
  "clips": [
    {"name": "idle", "length": 1, "loop": true},
    {"name": "run", "length": 0.5, "loop": true},
    {"name": "chop", "length": 1, "loop": true, "events": [{"time": 0.5, "call": "hitno"}]},
    {"name": "fall", "length": 0.5}
  ],
  "states": [
    {"name": "Idle", "clip": "idle"},
    {"name": "Run", "clip": "run"},
    {"name": "Chop", "clip": "chop", "speedParameter": "cutting"},
    {"name": "Hit", "clip": "fall"}
  ],
  "transitions": [
    {"from": "any", "to": "Hit", "when": [{"param": "hit"}]},
    {"from": "Idle", "to": "Chop", "when": [{"param": "Attack"}]},
    {"from": "Idle", "to": "Run", "when": [{"param": "Move", "is": true}]},
    {"from": "Run", "to": "Idle", "when": [{"param": "Move", "is": false}]},
    {"from": "Chop", "to": "Idle", "when": [{"param": "Attack", "is": false}]},
    {"from": "Hit", "to": "Idle", "exitTime": 1}
  ]
})";

// Members are built in the order declared, and each needs those above it: the registry makes the
// engine, the engine holds the system and the model, and the model holds the two components. Keep
// that order when adding members.
class AnimatorTest : public ::testing::Test {
  protected:
    std::shared_ptr<ComponentRegistry> registry = [] {
        auto r = std::make_shared<ComponentRegistry>();
        registerAnimationComponents(*r);
        r->add<StrikeCounter>("Striker");
        return r;
    }();
    std::unique_ptr<Engine> engine = test::makeEngine(registry);
    AnimatorSystem& system = addAnimation(*engine);
    GameObject& model = engine->scene().createObject("model");
    StrikeCounter& striker = model.addComponent<StrikeCounter>();
    Animator& anim = model.addComponent<Animator>();

    void SetUp() override {
        // The controller is handed over already parsed, so these tests need no asset files.
        anim.setController(AnimationController::parse(kController, "test.json"));
    }
    // Rounds to whole frames at 60 per second; plain truncation could lose a frame when the
    // product lands just under a whole number.
    void run(double seconds) { test::frames(*engine, static_cast<int>(std::lround(seconds * 60))); }
};

TEST_F(AnimatorTest, AStrikeFiresOncePerLoopAtItsTimeAndTwiceAsOftenAtSpeedTwo) {
    struct Case {
        float cutting;
        std::vector<double> at;  // clip time 0.5 of each pass, in game time
    } cases[] = {
        {1, {0.5, 1.5, 2.5}},
        {2, {0.25, 0.75, 1.25, 1.75, 2.25, 2.75}},
        {1.5f, {1 / 3.0, 1, 5 / 3.0, 7 / 3.0}},
        {0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.cutting);
        anim.setFloat("cutting", c.cutting);
        anim.setBool("Attack", true);
        // Starts the clip from its beginning even when the previous case left the animator in
        // Chop. Attack stays on because Chop would otherwise return to Idle.
        anim.play("Chop");
        striker.strikes.clear();
        double start = engine->time().time;
        // Stops short of 3 s, where the next strike at speed 1.5 would fall right on the edge.
        run(2.9);
        // An assertion that ends the test, because the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(striker.strikes.size(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i)
            EXPECT_NEAR(striker.strikes[i] - start, c.at[i], test::kFrame + 1e-9) << "strike " << i;
    }
}

TEST_F(AnimatorTest, BoolsPickTheStateAndTimeRestartsOnEntry) {
    run(0.3);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    EXPECT_NEAR(anim.normalizedTime(), 0.3, 1e-6);
    anim.setBool("Move", true);
    run(0.75);
    EXPECT_EQ(anim.currentStateName(), "Run");
    // normalizedTime keeps counting across loops: 0.75 s of a 0.5 s clip is 1.5 passes. clipTime
    // wraps instead, so half of the second pass reads 0.25 s.
    EXPECT_NEAR(anim.normalizedTime(), 1.5, 1e-5)
        << "a 0.5 s clip, entered and advanced in one frame";
    EXPECT_NEAR(anim.clipTime(), 0.25, 1e-4);
    anim.setBool("Move", false);
    run(0.1);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    EXPECT_TRUE(anim.getBool("Attack") == false);
}

TEST_F(AnimatorTest, ATriggerIsUsedOnce) {
    anim.setBool("Move", true);
    run(0.1);
    anim.setTrigger("hit");
    anim.setTrigger("hit");  // twice before the next update: still one hit
    std::vector<std::string> states;
    // 90 frames are 1.5 s, enough for the 0.5 s fall and the way back to Run. A second hit left
    // waiting would show up as another "Hit" in the list.
    for (int f = 0; f < 90; ++f) {
        stepEngine(*engine, test::kFrame);
        // Records a state only when it changes. Idle is expected between Hit and Run, so the two
        // transitions must not happen in the same update.
        if (states.empty() || states.back() != anim.currentStateName())
            states.push_back(anim.currentStateName());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"Hit", "Idle", "Run"}))
        << "down once, back up when the fall clip has played, then on with Move";
}

// The event sits exactly at the clip's length, which is allowed. The clip does not loop, so it is
// held there for about 1.5 s more, and the event must not fire again on those frames.
TEST_F(AnimatorTest, AClipHeldAtItsEndFiresAnEventThereOnce) {
    anim.setController(AnimationController::parse(R"({
      "clips": [{"name": "jump", "length": 0.5, "events": [{"time": 0.5, "call": "hitno"}]}],
      "states": [{"name": "Jump", "clip": "jump"}]})",
                                                  "end.json"));
    run(2);
    EXPECT_EQ(striker.strikes.size(), 1u);
    EXPECT_EQ(anim.clipTime(), 0.5f);
}

TEST_F(AnimatorTest, UnknownParametersAreReportedOnceAndIgnored) {
    anim.setBool("Jump", true);
    anim.setBool("Jump", true);
    anim.setFloat("Move", 2);  // wrong kind
    EXPECT_FALSE(anim.getBool("Jump"));
    // Counted after two sets and one read of the unknown name, so neither the second set nor the
    // read may add a report.
    int reports = 0;
    for (auto& l : engine->log().history()) reports += l.find("'Jump'") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(engine->log().contains("parameter 'Move' is a bool, not a float"));
}

TEST_F(AnimatorTest, EventsReachEveryComponentThatOffersTheOperationAndCodeListeners) {
    StrikeCounter& second = model.addComponent<StrikeCounter>();
    std::vector<std::string> heard;
    // The listener hears the event once, although two components take it.
    anim.addEventListener([&](const std::string& op) { heard.push_back(op); });
    anim.setBool("Attack", true);
    // The two runs add up to 0.7 s, past the strike at 0.5 s and well before the next at 1.5 s.
    run(0.1);
    run(0.6);
    EXPECT_EQ(striker.strikes.size(), 1u);
    EXPECT_EQ(second.strikes.size(), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"hitno"}));
}

TEST_F(AnimatorTest, AnEventNobodyTakesIsReportedOnce) {
    engine->scene().destroy(striker);
    anim.setBool("Attack", true);
    // Long enough for three strikes, at 0.5, 1.5 and 2.5 s, of which only the first may be
    // reported.
    run(2.6);
    int reports = 0;
    for (auto& l : engine->log().history())
        reports += l.find("reaches no component") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(AnimatorTest, ADisabledAnimatorStandsStill) {
    anim.setEnabled(false);
    run(0.5);
    EXPECT_EQ(anim.stateTime(), 0);
    anim.setEnabled(true);
    run(0.5);
    // Reads 0.5 and not 1: the time spent disabled is not caught up afterwards.
    EXPECT_NEAR(anim.stateTime(), 0.5, 1e-6);
}

}  // namespace
