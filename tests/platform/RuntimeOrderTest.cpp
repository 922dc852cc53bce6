// The game loop's ordering rules: load, start, the phases of one frame, routines, delayed calls,
// destruction and scene reloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;

namespace {

// Records what engine callbacks do as short text entries and compares the log with the exact
// sequence expected. Components and probe systems write through one global pointer, which the
// fixture aims at its own log before a test and clears afterwards. A typical test builds an
// engine, runs a frame to get awake and start out of the way, empties the log, then steps the
// frames under study. Entries left over from setup would break the exact comparisons, so the point
// at which the log is emptied matters.
std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

class Recorder : public Component {
  public:
    std::string label = "?";
    Ref<Recorder> peer;
    // Off by default, so load and destroy tests see no per-frame entries. It is not a reflected
    // field, so code has to switch it on after the component exists.
    bool tickLog = false;
    // Both names are keys in scene and template files; peer is written there as a reference to
    // another object's id.
    static void reflect(FieldTable<Recorder>& t) {
        t.field("label", &Recorder::label).field("peer", &Recorder::peer);
    }
    void awake() override { note(label + ":awake"); }
    void start() override { note(label + ":start"); }
    void fixedUpdate() override {
        if (tickLog) note(label + ":fixed");
    }
    void update() override {
        if (tickLog) note(label + ":update");
    }
    void lateUpdate() override {
        if (tickLog) note(label + ":late");
    }
    void onDestroy() override { note(label + ":destroy"); }
};

class Spawner : public Component {
  public:
    TemplateRef what;
    int spawnAtFrame = -1;
    static void reflect(FieldTable<Spawner>& t) { t.field("what", &Spawner::what); }
    void update() override {
        // The cast keeps the comparison signed, so the default of -1 matches no frame and the
        // spawner stays idle until a test sets a number.
        if (static_cast<int>(engine().time().frameCount) == spawnAtFrame) {
            note("spawn");
            auto& o = engine().instantiate(*what);
            // The template's root must carry a Recorder, as the result is used without a check.
            // Logging is switched on within the spawning frame, so a tick that reached the new
            // object too early would appear in the log.
            o.getComponent<Recorder>()->tickLog = true;
        }
    }
};

class Keeper : public Component {
  public:
    void awake() override {
        note("keeper:awake");
        // Asking from awake means the object is already marked by the time a later scene load
        // decides what to clear.
        scene().keepOnLoad(gameObject());
    }
};

// Stands in for physics and tweens to show where their phases fall.
class PhaseProbe : public EngineSystem {
  public:
    void physicsStep(Engine&, double) override { note("physics+contacts"); }
    void afterRoutines(Engine&) override { note("tweens"); }
};

// Builds a new registry per call, so a test that adds its own type, as the Peek test does, leaves
// the others unaffected. The strings are the type names that scene files use.
std::shared_ptr<ComponentRegistry> registry() {
    auto r = std::make_shared<ComponentRegistry>();
    r->add<Recorder>("Recorder");
    r->add<Spawner>("Spawner");
    r->add<Keeper>("Keeper");
    return r;
}

class RuntimeOrder : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture object per test, so the log starts empty. Engines are locals
    // of the test body and are gone before TearDown, so entries written while they shut down still
    // have a log to go to.
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
    size_t indexOf(const std::string& s) const {
        return static_cast<size_t>(std::find(log.begin(), log.end(), s) - log.begin());
    }
};

TEST_F(RuntimeOrder, EveryCreatedRunsBeforeAnySceneStart) {
    auto e = test::makeEngine(registry());
    EngineHost(*e).loadSceneNow("runtime/Order");
    // Start callbacks need a frame to run. With all three awakes listed ahead of the first start,
    // a start can rely on every object of the file having been awakened.
    frames(*e, 1);
    std::vector<std::string> expect = {"A:awake", "A1:awake", "B:awake",
                                       "A:start", "A1:start", "B:start"};
    EXPECT_EQ(log, expect);
    // References between objects of one file resolve before anything runs.
    auto* b = e->scene().find("B")->getComponent<Recorder>();
    ASSERT_TRUE(b->peer);
    EXPECT_EQ(b->peer->label, "A");
}

TEST_F(RuntimeOrder, InstantiatedDuringPlayStartsBeforeItsFirstFrameTick) {
    auto e = test::makeEngine(registry());
    EngineHost(*e).loadSceneNow("runtime/Order");
    // Frames 1 and 2 pass before the log is emptied. Frame 3 then gives "spawn" and "T:awake", and
    // frame 4 gives start, update and late.
    e->scene().find("Spawner")->getComponent<Spawner>()->spawnAtFrame = 3;
    frames(*e, 2);
    log.clear();
    frames(*e, 2);
    // Created at once; no tick in the frame it was made; started before the next one.
    std::vector<std::string> expect = {"spawn", "T:awake", "T:start", "T:update", "T:late"};
    // A 1/60 s frame does not match the fixed step, so whether a fixed tick falls in this window
    // is a matter of accumulated time, not of the order tested here.
    std::erase(log, "T:fixed");
    EXPECT_EQ(log, expect);
}

TEST_F(RuntimeOrder, OneFrameRunsItsPhasesInOrder) {
    auto e = test::makeEngine(registry());
    EngineHost(*e).addSystem(std::make_unique<PhaseProbe>());
    auto& r = e->scene().createObject("X").addComponent<Recorder>();
    r.label = "X";
    auto& doomed = e->scene().createObject("D");
    doomed.addComponent<Recorder>().label = "D";
    // Frames of 0.02 s hold exactly one fixed step, which lets the expected list name "X:fixed"
    // once. This first frame also gets the start callbacks done.
    frames(*e, 1, 0.02);
    r.tickLog = true;
    // With a delay of 0 the call waits for the delayed phase of the next frame. It destroys D
    // there, yet "D:destroy" must come after "X:late", which shows that destruction waits for the
    // end of the frame.
    r.invoke("call", 0, [&] {
        note("delayed");
        e->scene().destroy(doomed);
    });
    // The lambda has no captures for a reason: the coroutine outlives the temporary lambda object,
    // and captures live in that object, so using one after the first wait would read freed
    // storage.
    r.startRoutine([]() -> Routine {
        co_await next_frame();
        note("routine");
    }());
    // Drops the awake, start and probe entries of the first frame, leaving the log to one frame.
    log.clear();
    frames(*e, 1, 0.02);
    std::vector<std::string> expect = {"X:fixed", "physics+contacts", "X:update", "delayed",
                                       "routine", "tweens",           "X:late",   "D:destroy"};
    EXPECT_EQ(log, expect);
}

TEST_F(RuntimeOrder, RoutineFirstStepRunsAtOnceAndLaterStepsAfterWaits) {
    auto e = test::makeEngine(registry());
    auto& r = e->scene().createObject("R").addComponent<Recorder>();
    frames(*e, 1);
    r.startRoutine([]() -> Routine {
        note("step0");
        co_await wait(0.5);
        note("step1");
    }());
    // No frame has run since startRoutine, so the entry proves that the body runs up to its first
    // wait inside that call.
    ASSERT_EQ(log.back(), "step0");
    frames(*e, 29);  // 0.4833 s after the start
    EXPECT_EQ(log.back(), "step0");
    frames(*e, 1);  // 0.5 s
    EXPECT_EQ(log.back(), "step1");
}

TEST_F(RuntimeOrder, RoutineDiesWithItsOwner) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        log.clear();
        auto e = test::makeEngine(registry());
        auto& o = e->scene().createObject("R");
        auto& r = o.addComponent<Recorder>();
        frames(*e, 1);
        r.startRoutine([]() -> Routine {
            for (;;) {
                co_await next_frame();
                note("tick");
            }
        }());
        // The endless loop notes once per resume, so two frames give two ticks before the owner
        // goes away.
        frames(*e, 2);
        EXPECT_EQ(std::count(log.begin(), log.end(), "tick"), 2);
        if (destroy)
            e->scene().destroy(o);
        else
            o.setActive(false);
        frames(*e, 3);
        if (!destroy) {
            o.setActive(true);  // coming back does not revive it
            frames(*e, 3);
        }
        // A destroyed owner lives until its frame ends, so the routine gets one more resume: 2 + 1
        // = 3. Deactivating stops it at once, leaving 2, even after the object is active again.
        EXPECT_EQ(std::count(log.begin(), log.end(), "tick"), destroy ? 3 : 2);
        // The count shows that the routine was removed, not merely left suspended.
        EXPECT_EQ(e->routines().routineCount(), 0u);
    }
}

TEST_F(RuntimeOrder, DelayedCallLandsOnTheRightFrame) {
    struct Case {
        int delayFrames;
        double delay;
        uint64_t expectFrame;
    };
    // Set during frame 1; a sum of 1/60 steps must land exactly, not one frame late.
    const Case cases[] = {
        {29, 29.0 / 60, 30}, {30, 30.0 / 60, 31}, {31, 31.0 / 60, 32},
        {0, 0.0, 2},         {59, 59.0 / 60, 60},
    };
    // The call is set after frame 1, so a delay of n frames lands on frame 1 + n: 29 gives 30 and
    // 59 gives 60. A delay of 0 still waits for frame 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayFrames);
        auto e = test::makeEngine(registry());
        auto& r = e->scene().createObject("R").addComponent<Recorder>();
        frames(*e, 1);
        uint64_t landed = 0;
        r.invoke("respawn", c.delay, [&] { landed = e->time().frameCount; });
        EXPECT_TRUE(r.isInvoking("respawn"));
        // 70 more frames outlast the longest delay of 59. A call that fired twice would overwrite
        // the landing frame with a later one and fail the check.
        frames(*e, 70);
        EXPECT_EQ(landed, c.expectFrame);
        EXPECT_FALSE(r.isInvoking("respawn"));
    }
}

TEST_F(RuntimeOrder, DestroyedObjectReferenceTestsFalseAfterTheFrame) {
    auto e = test::makeEngine(registry());
    auto& o = e->scene().createObject("D");
    // C is a child of D, so it must go when D is destroyed, although nothing destroys it by name.
    auto& child = e->scene().createObject("C", &o.transform());
    Ref<GameObject> ro = o.ref();
    Ref<GameObject> rc = child.ref();
    Ref<Recorder> comp = o.addComponent<Recorder>().ref<Recorder>();
    frames(*e, 1);
    e->scene().destroy(o);
    EXPECT_TRUE(ro);  // still there until the frame ends
    frames(*e, 1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(comp);
    EXPECT_EQ(e->scene().find("D"), nullptr);
}

// Destroys another object from its own onDestroy, as a spawned effect takes its owner along.
class TakesAlong : public Recorder {
  public:
    // A plain pointer, so the target must still exist when the owner's onDestroy runs.
    GameObject* other = nullptr;
    void onDestroy() override {
        // The base notes the owner first, so its entry comes before that of the object it takes
        // along.
        Recorder::onDestroy();
        if (other) scene().destroy(*other);
    }
};

TEST_F(RuntimeOrder, DestructionCallbacksRunInCreationOrderAndNoneIsSkipped) {
    auto e = test::makeEngine(registry());
    auto make = [&](const char* label) -> TakesAlong& {
        auto& r = e->scene().createObject(label).addComponent<TakesAlong>();
        r.label = label;
        return r;
    };
    TakesAlong& a = make("A");
    TakesAlong& b = make("B");
    TakesAlong& c = make("C");
    TakesAlong& d = make("D");
    make("E");
    c.other = &d.gameObject();  // later than C: met in the same pass
    d.other = &a.gameObject();  // earlier than D: after it, in the same pass
    frames(*e, 1);
    log.clear();
    // C is destroyed before B here, but the log must open with B: callbacks follow creation order,
    // not request order. C then pulls in D, and D pulls in A, which the pass has already gone by
    // and must return for.
    e->scene().destroy(c.gameObject());
    e->scene().destroy(b.gameObject());
    frames(*e, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"B:destroy", "C:destroy", "D:destroy", "A:destroy"}));
    for (const char* gone : {"A", "B", "C", "D"}) EXPECT_EQ(e->scene().find(gone), nullptr) << gone;
    EXPECT_NE(e->scene().find("E"), nullptr);
}

TEST_F(RuntimeOrder, ReloadKeepsSurvivorsAndMakesEverythingElseFresh) {
    auto e = test::makeEngine(registry());
    EngineHost(*e).loadSceneNow("runtime/Survivors");
    frames(*e, 1);
    // References tell old objects from new ones of the same name. After the reload, find("Plain")
    // gives an object while the old reference tests false.
    Ref<GameObject> keeper = e->scene().find("Keeper")->ref();
    Ref<GameObject> plain = e->scene().find("Plain")->ref();
    log.clear();
    // Passing the current build index makes this a reload of the same scene.
    e->loadScene(e->scene().buildIndex());
    EXPECT_EQ(e->scene().buildIndex(), 1);
    frames(*e, 2);
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(plain);
    ASSERT_NE(e->scene().find("Plain"), nullptr);
    // The reloaded file places a second keeper; the first one keeps its state.
    std::vector<std::string> expect = {"P:destroy", "keeper:awake", "P:awake", "P:start"};
    EXPECT_EQ(log, expect);
}

TEST_F(RuntimeOrder, TemplatePlacedUnderAnActiveParentSetsFieldsBeforeAwake) {
    class Peek : public Recorder {
      public:
        // Hides the base's reflect, so label is the one field a file can set on this type.
        static void reflect(FieldTable<Peek>& t) { t.field("label", &Peek::label); }
        // Notes the label as awake finds it. Had the fields been filled in afterwards, the entry
        // would read "?" instead of "set".
        void awake() override { note("awake sees " + label); }
    };
    auto reg = registry();
    reg->add<Peek>("Peek");
    test::TempDir dir;
    dir.write("t/P.json",
              R"({"object": {"name": "P", "components": [{"type": "Peek", "label": "set"}]}})");
    auto e = test::makeEngine(reg, dir.path);
    auto& parent = e->scene().createObject("Parent");
    // Under an active parent the new object can awake during this call. No frame is run, so the
    // entry must come from instantiate itself.
    e->instantiate(*e->resources().loadTemplate("t/P"), &parent.transform());
    EXPECT_EQ(log, std::vector<std::string>{"awake sees set"});
}

TEST_F(RuntimeOrder, NestedTemplatesResolveReferencesInTheirOwnScope) {
    auto e = test::makeEngine(registry());
    auto t = e->resources().loadTemplate("runtime/templates/Nested");
    auto& root = e->instantiate(*t, Pose{{10, 0, 0}, Quat::euler({0, 90, 0})});
    auto* n = root.getComponent<Recorder>();
    ASSERT_TRUE(n->peer);
    EXPECT_EQ(n->peer->label, "TI");
    EXPECT_EQ(n->peer->gameObject().name(), "Inner");
    // In the root's frame the offset is (1, 2, 3). A turn of 90 degrees about y makes it (3, 2,
    // -1), and adding the root's (10, 0, 0) gives (13, 2, -1). The tolerance absorbs rounding in
    // the rotation.
    EXPECT_TRUE(approx(n->peer->transform().position(), {13, 2, -1}, 1e-4f));
}

}  // namespace

namespace {
class Quiet : public Component {};
class LateOnly : public Component {
  public:
    void lateUpdate() override { note(gameObject().name() + ":late"); }
};
class InheritsLate : public LateOnly {};
class HiddenTick : public Component {
  private:
    // Private, yet still reached by the engine, since a virtual call checks access on the base
    // class it is made through.
    void update() override { note(gameObject().name() + ":update"); }
};
class Hears : public Component {
  public:
    // One trigger and one collision callback are overridden, but the expected mask holds both
    // whole groups: these callbacks are tracked per group, not one by one.
    void onTriggerStay(Collider&) override {}
    void onCollisionExit(const Collision&) override {}
};
}  // namespace

// The masks come from the types alone, with no engine or instance, and are compared as bit sets.
TEST(ComponentCallbacks, ATypeIsTickedAndHeardForWhatItOrABaseDeclares) {
    struct Case {
        const char* type;
        uint8_t got, want;
    };
    const Case cases[] = {
        {"Quiet", Component::callbacksOf<Quiet>(), 0},
        {"LateOnly", Component::callbacksOf<LateOnly>(), kLateUpdateCallback},
        {"InheritsLate", Component::callbacksOf<InheritsLate>(), kLateUpdateCallback},
        // Not nameable from outside: counted as declared.
        {"HiddenTick", Component::callbacksOf<HiddenTick>(), kUpdateCallback},
        {"Hears", Component::callbacksOf<Hears>(), kTriggerCallbacks | kCollisionCallbacks},
        {"Recorder", Component::callbacksOf<Recorder>(),
         kFixedUpdateCallback | kUpdateCallback | kLateUpdateCallback},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.type;
}

TEST_F(RuntimeOrder, TicksReachOnlyDeclaringComponentsInCreationOrder) {
    auto e = test::makeEngine(registry());
    Scene& s = e->scene();
    s.createObject("Q").addComponent<Quiet>();
    s.createObject("L").addComponent<InheritsLate>();
    s.createObject("H").addComponent<HiddenTick>();
    s.createObject("L2").addComponent<LateOnly>();
    frames(*e, 1);
    log.clear();
    frames(*e, 1);
    // H was created after L but comes first, because the update phase is over for all objects
    // before the late phase begins. Within the late phase, L precedes L2 by creation, and Q adds
    // nothing.
    std::vector<std::string> expect = {"H:update", "L:late", "L2:late"};
    EXPECT_EQ(log, expect);
    // A component made by the registry carries its type's callbacks too.
    auto made = e->registry().find("Recorder")->create();
    // The registry creates by name, without the caller knowing the type, so the mask has to travel
    // with the instance for ticks to reach it.
    EXPECT_EQ(made->callbacks(), Component::callbacksOf<Recorder>());
}

namespace {
class EndOnly : public EngineSystem {
  public:
    void endFrame(Engine&) override { note("end-only:end"); }
};
class StepBehindItsBase : public EngineSystem {
  public:
    void physicsStep(Engine&, double) override { note("behind-base:step"); }
};
}  // namespace

TEST_F(RuntimeOrder, SystemsRunInThePhasesTheyDeclareAlsoWhenAddedBehindAnInterface) {
    EXPECT_EQ(EngineSystem::phasesOf<EndOnly>(), EngineSystem::kEnd);
    EXPECT_EQ(EngineSystem::phasesOf<PhaseProbe>(),
              EngineSystem::kPhysicsStep | EngineSystem::kAfterRoutines);
    auto e = test::makeEngine(registry());
    // The pointer's static type is EndOnly here, so addSystem can work out the declared phases
    // from it.
    EngineHost(*e).addSystem(std::make_unique<EndOnly>());
    // Its type seen as the interface only: every phase is called.
    EngineHost(*e).addSystem(std::unique_ptr<EngineSystem>(new StepBehindItsBase));
    frames(*e, 1, 0.02);
    // EndOnly was added first but is noted last: the phase decides the order before the order of
    // adding does.
    std::vector<std::string> expect = {"behind-base:step", "end-only:end"};
    EXPECT_EQ(log, expect);
}
