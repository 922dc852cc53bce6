// Controller files: a bad one is refused with the file and the field named; the shipped
// character controller loads and its chop strike reaches hitno.
#include <gtest/gtest.h>

#include "platform/animation/AnimationSetup.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "support/TestEngine.h"

using namespace hewn;

namespace {

// Turns the outcome of a parse into a string: the LoadError's message, or an empty string when the
// text is accepted. Another exception type is not caught here and would fail the test that called
// it.
std::string errorOf(const std::string& text) {
    try {
        AnimationController::parse(text, "animators/Bad.json");
    } catch (const LoadError& e) {
        return e.what();
    }
    return "";
}

// Each case breaks one thing in an otherwise small file, built from the two good fragments below,
// so the message can only come from that fault.
TEST(AnimationControllerFile, ABadFileNamesTheFileAndTheField) {
    const std::string clip = R"("clips": [{"name": "c", "length": 1}])";
    const std::string state = R"("states": [{"name": "S", "clip": "c"}])";
    struct Case {
        // `want` is a part of the message, not the whole of it, so the wording around it may
        // change.
        std::string text, want;
    } cases[] = {
        {"{", "animators/Bad.json: not valid JSON"},
        {"{" + state + "}", "field 'clips': missing"},
        {R"({"clips": [], )" + state + "}", "field 'clips': needs at least one clip"},
        {R"({"clips": [{"name": "c", "length": 0}], )" + state + "}",
         "field 'clips[0].length': must be more than 0"},
        {R"({"clips": [{"name": "c", "length": 1, "events": [{"time": 2, "call": "hitno"}]}], )" +
             state + "}",
         "field 'clips[0].events[0].time': must lie within the clip"},
        {R"({"clips": [{"name": "c", "length": 1, "lenght": 2}], )" + state + "}",
         "field 'clips[0].lenght': unknown field"},
        {"{" + clip + R"(, "states": [{"name": "S", "clip": "chp"}]})",
         "field 'states[0].clip': no clip named 'chp'"},
        {"{" + clip + R"(, "states": [{"name": "S", "clip": "c", "speedParameter": "cutting"}]})",
         "field 'states[0].speedParameter': no float parameter named 'cutting'"},
        {"{" + clip + "," + state + R"(, "defaultState": "T"})",
         "field 'defaultState': no state named 'T'"},
        {R"({"parameters": [{"name": "Move", "type": "int"}], )" + clip + "," + state + "}",
         "field 'parameters[0].type': 'int' is not bool, float or trigger"},
        {"{" + clip + "," + state +
             R"(, "transitions": [{"from": "S", "to": "S", "when": [{"param": "Mvoe"}]}]})",
         "field 'transitions[0].when[0].param': no parameter named 'Mvoe'"},
        {R"({"parameters": [{"name": "Move", "type": "bool"}], )" + clip + "," + state +
             R"(, "transitions": [{"from": "S", "to": "S", "when": [{"param": "Move", "above": 1}]}]})",
         "field 'transitions[0].when[0]': 'Move' is a bool"},
        {"{" + clip + "," + state +
             R"(, "transitions": [{"from": "T", "to": "S", "exitTime": 1}]})",
         "field 'transitions[0].from': no state named 'T'"},
        {"{" + clip + "," + state + R"(, "transitions": [{"from": "any", "to": "S"}]})",
         "field 'transitions[0]': needs conditions"},
    };
    for (auto& c : cases) {
        std::string got = errorOf(c.text);
        // A bad file that is wrongly accepted gives an empty string, which fails this check and
        // the next.
        EXPECT_NE(got.find(c.want), std::string::npos) << c.text << "\n  gave: " << got;
        // Searching backwards from position 0 can only match at the very start, so this tests that
        // the message begins with the file name.
        EXPECT_EQ(got.rfind("animators/Bad.json: ", 0), 0u) << got;
    }
    // The control case: the shared fragments are good by themselves, so the refusals above are not
    // caused by them.
    EXPECT_EQ(errorOf("{" + clip + "," + state + "}"), "") << "the smallest good file";
}

// Receives the clip's strike event. The event finds the method by the operation name given in
// reflect, so that name must equal the "call" in the controller file.
class Striker : public Component {
  public:
    int strikes = 0;
    void hitno() { ++strikes; }
    static void reflect(FieldTable<Striker>& t) { t.operation("hitno", &Striker::hitno); }
};

// The scene file below names its component type as a string, so Animator has to be registered
// before the scene loads.
std::shared_ptr<ComponentRegistry> registry() {
    auto r = std::make_shared<ComponentRegistry>();
    registerAnimationComponents(*r);
    r->add<Striker>("Striker");
    return r;
}

// Loading must survive the bad controller: the hero and its Animator still exist, and setting a
// parameter and running frames on it does no harm.
TEST(AnimationControllerFile, AnAnimatorWithABadControllerReportsItAndStaysStill) {
    test::TempDir dir;
    dir.write("animators/Broken.json", R"({"clips": [{"name": "c", "length": -1}], "states": []})");
    dir.write("scenes/S.json", R"({"objects": [{"name": "Hero", "components": [
        {"type": "Animator", "controller": "animators/Broken"}]}]})");
    auto e = test::makeEngine(registry(), dir.path);
    addAnimation(*e);
    EngineHost(*e).loadSceneNow("scenes/S");
    auto* a = e->scene().find("Hero")->getComponent<Animator>();
    a->setBool("Move", true);
    test::frames(*e, 3);
    EXPECT_TRUE(
        e->log().contains("Hero: component Animator: field 'controller': animators/Broken.json: "
                          "field 'clips[0].length': must be more than 0 seconds"));
    // Without a controller there is no state to be in, so the name stays empty.
    EXPECT_EQ(a->currentStateName(), "");
}

TEST(AnimationControllerFile, TheCharacterControllerStrikesWhileAttackIsOnAtTheCuttingSpeed) {
    auto e = test::makeEngine(registry(), test::sourceAssets());
    addAnimation(*e);
    GameObject& model = e->scene().createObject("model");
    auto& striker = model.addComponent<Striker>();
    auto& anim = model.addComponent<Animator>();
    anim.controller = "animators/Character";
    struct Case {
        float cutting;
        // Clip time is 4 s times cutting, with strikes at 0.45 + 0.8n. At 1 the last is at 3.65 (5
        // strikes), at 2 the last before 8 s is at 7.65 (10), and at 1.25 the last before 5 s is
        // at 4.45 (6).
        int strikes;  // in 4 s of a 0.8 s clip, the strike 0.45 s in
    } cases[] = {{1, 5}, {2, 10}, {1.25f, 6}};
    for (auto& c : cases) {
        // Two frames with Attack off let the animator leave Chop, so each case enters the clip
        // from its start. Otherwise the position left by the previous case would shift the count.
        anim.setBool("Attack", false);
        test::frames(*e, 2);
        anim.setFloat("cutting", c.cutting);
        anim.setBool("Attack", true);
        striker.strikes = 0;
        test::frames(*e, 240);
        EXPECT_EQ(anim.currentStateName(), "Chop");
        EXPECT_EQ(striker.strikes, c.strikes) << "cutting " << c.cutting;
    }
    // Attack is still on here, so the hit has to interrupt a running chop within one frame.
    anim.setTrigger("hit");
    test::frames(*e, 1);
    EXPECT_EQ(anim.currentStateName(), "Hit");
}

}  // namespace
