// Pausing the shipped game: leaving the window (an input file's focus action) or pressing Escape
// stops the match where it stands, a pause panel offers Resume and the settings, and coming
// back goes on from exactly there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/EngineHost.h"
#include "platform/input/InputScript.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Focus changes in the input file's own words, at real times from now on.
void focusScript(GameOnAssets& g, std::vector<std::pair<double, bool>> changes) {
    std::ostringstream text;
    const double now = g->time().unscaledTime;
    for (auto [after, on] : changes)
        text << R"({"t":)" << now + after << R"(,"do":"focus","on":)" << (on ? "true" : "false")
             << "}\n";
    std::string error;
    auto actions = InputScript::parse(text.str(), "focus.jsonl", error);
    ASSERT_TRUE(actions) << error;
    EngineHost(*g).addSystem(std::make_unique<InputScript>(std::move(*actions)));
}

bool shown(GameOnAssets& g, const char* path) {
    GameObject* o = g->scene().find(path);
    return o && o->activeInHierarchy();
}

void pressEscape(GameOnAssets& g) {
    g->system<Input>()->injectKey(Key::Escape, true);
    g.step();
    g->system<Input>()->injectKey(Key::Escape, false);
    g.step();
}

void tapOn(GameOnAssets& g, const std::string& path) {
    auto c = g.centreOf(path);
    ASSERT_TRUE(c) << path;
    g.tap(*c);
}

// What a pause must hold still: the clock, game time and every character.
struct Snapshot {
    float clock;
    double time;
    std::vector<Vec3> bodies;
    explicit Snapshot(GameOnAssets& g) : clock(g.manager().remainingTime()), time(g->time().time) {
        for (size_t row = 0; g.movementOf(row); ++row)
            bodies.push_back(g.movementOf(row)->transform().position());
    }
};

void expectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.clock, b.clock);
    EXPECT_EQ(a.time, b.time);
    ASSERT_EQ(a.bodies.size(), b.bodies.size());
    for (size_t i = 0; i < a.bodies.size(); ++i)
        EXPECT_TRUE(a.bodies[i] == b.bodies[i]) << "character " << i << " moved while paused";
}

}  // namespace

TEST(Pause, FocusLossPausesTheMatchAndAfterFocusReturnsResumeGoesOnWithTheClockUnchanged) {
    GameOnAssets g;
    g.startMatch();
    g.seconds(2);  // the rivals are on their way
    focusScript(g, {{0.5, false}, {4.0, true}});
    g.seconds(0.6);
    ASSERT_TRUE(g->paused());
    EXPECT_TRUE(shown(g, "Canvas/PausePanel"));
    const Snapshot atPause(g);

    g.seconds(3);
    ASSERT_TRUE(g->paused());
    expectSame(atPause, Snapshot(g));

    // Back at the window, the panel waits for Resume.
    g.seconds(1);
    ASSERT_TRUE(g->paused()) << "focus return resumed the match by itself";
    EXPECT_TRUE(shown(g, "Canvas/PausePanel"));
    expectSame(atPause, Snapshot(g));
    tapOn(g, "Canvas/PausePanel/Resume");
    g.step();
    ASSERT_FALSE(g->paused());
    EXPECT_FALSE(shown(g, "Canvas/PausePanel"));
    // From where it stopped: the clock has lost exactly the game time since the pause.
    const Snapshot later(g);
    EXPECT_GT(later.time, atPause.time);
    EXPECT_NEAR(atPause.clock - later.clock, later.time - atPause.time, 1e-3);  // a float clock
    EXPECT_LT(later.time - atPause.time, 0.6) << "the paused seconds counted as game time";
}

// A page that is hidden may get no frame to apply a pause in: the window pauses between frames,
// at once. The panel is up before the next frame, and the way back is the same Resume.
TEST(Pause, APauseAppliedBetweenFramesShowsThePanelAtOnceAndResumeEndsIt) {
    GameOnAssets g;
    g.startMatch();
    g.seconds(1.5);
    g->setPausedNow(Engine::PauseCause::Focus, true);
    ASSERT_TRUE(g->paused());
    EXPECT_TRUE(shown(g, "Canvas/PausePanel"));
    const Snapshot atPause(g);
    g.seconds(1);
    expectSame(atPause, Snapshot(g));

    g->setFocused(true);  // back
    g.seconds(0.5);
    ASSERT_TRUE(g->paused()) << "coming back resumed the match by itself";
    EXPECT_TRUE(shown(g, "Canvas/PausePanel"));
    tapOn(g, "Canvas/PausePanel/Resume");
    g.step();
    EXPECT_FALSE(g->paused());
    EXPECT_FALSE(shown(g, "Canvas/PausePanel"));
    g.seconds(0.5);
    EXPECT_GT(g->time().time, atPause.time);
}

TEST(Pause, EscapePausesAndTheReturnIsResumeOrEscape) {
    GameOnAssets g;
    g.startMatch();
    g.seconds(1.5);
    pressEscape(g);
    ASSERT_TRUE(g->paused());
    ASSERT_TRUE(shown(g, "Canvas/PausePanel"));
    const Snapshot atPause(g);
    g.seconds(2);
    expectSame(atPause, Snapshot(g));

    // The settings open in the panel's place and give it back when they close.
    tapOn(g, "Canvas/PausePanel/Settings");
    EXPECT_TRUE(shown(g, "Canvas/SettingsPanel"));
    EXPECT_FALSE(shown(g, "Canvas/PausePanel"));
    tapOn(g, "Canvas/SettingsPanel/Close");
    EXPECT_TRUE(shown(g, "Canvas/PausePanel"));
    ASSERT_TRUE(g->paused());
    expectSame(atPause, Snapshot(g));

    tapOn(g, "Canvas/PausePanel/Resume");
    g.step();
    EXPECT_FALSE(g->paused());
    EXPECT_FALSE(shown(g, "Canvas/PausePanel"));
    g.seconds(1);
    EXPECT_LT(g.manager().remainingTime(), atPause.clock);

    pressEscape(g);
    ASSERT_TRUE(g->paused());
    pressEscape(g);
    g.step();
    EXPECT_FALSE(g->paused());
    EXPECT_FALSE(shown(g, "Canvas/PausePanel"));
}

TEST(Pause, APauseBeforeTheStartTapShowsNothingAndEscapeLeavesTheStartScreenAlone) {
    GameOnAssets g;
    g.untilTapsTaken();
    ASSERT_FALSE(g.manager().started());
    // Every object that shows, by path.
    auto activeObjects = [&g] {
        std::vector<std::string> paths;
        std::function<void(const Transform&, const std::string&)> walk =
            [&](const Transform& t, const std::string& at) {
                if (!t.gameObject().activeInHierarchy()) return;
                paths.push_back(at);
                for (Transform* c : t.children()) walk(*c, at + "/" + c->gameObject().name());
            };
        for (GameObject* root : g->scene().roots()) walk(root->transform(), root->name());
        return paths;
    };
    const auto before = activeObjects();

    pressEscape(g);
    EXPECT_FALSE(g->paused()) << "Escape paused a start screen where nothing runs";

    focusScript(g, {{0.1, false}, {2.0, true}});
    g.seconds(0.5);
    ASSERT_TRUE(g->paused());
    EXPECT_EQ(activeObjects(), before);
    const double time = g->time().time;
    g.seconds(1);
    EXPECT_EQ(g->time().time, time);
    g.seconds(1);
    EXPECT_FALSE(g->paused());
    EXPECT_GT(g->time().time, time);
    g.startMatch();  // the start tap is taken as before
}

TEST(Pause, TheFocusActionTakesOnlyTrueOrFalse) {
    struct Case {
        const char* line;
        const char* error;  // "" when the line is good
    };
    const Case cases[] = {
        {R"({"t":1,"do":"focus","on":false})", ""},
        {R"({"t":1,"do":"focus","on":true})", ""},
        {R"({"t":1,"do":"focus"})", "f:1: field 'on': expected true or false"},
        {R"({"t":1,"do":"focus","on":0})", "f:1: field 'on': expected true or false"},
        {R"({"t":1,"do":"focus","on":"no"})", "f:1: field 'on': expected true or false"},
        {R"({"t":1,"do":"focus","on":true,"x":3})",
         "f:1: field 'x': is not a field of this action"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto actions = InputScript::parse(c.line, "f", error);
        EXPECT_EQ(actions.has_value(), *c.error == 0) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

namespace {
// The last pause change in a bot run whose window is left 5 s in (and maybe come back to).
bool pausedAtTheEnd(const std::string& focusLines) {
    hewn::test::TempDir dir;
    dir.write("focus.jsonl", focusLines);
    auto trace = dir.path / "trace.jsonl";
    hewn::test::HewnRun r =
        hewn::test::runHewn("--headless --autoplay --seed 7 --seconds 9 --level 0 --prefs " +
                            (dir.path / "prefs.json").string() + " --input " +
                            (dir.path / "focus.jsonl").string() + " --trace " + trace.string());
    EXPECT_EQ(r.status, 0) << r.out;
    bool paused = false;
    for (const auto& e : hewn::test::readTrace(trace))
        if (hewn::test::isEvent(e, "pause")) paused = e.value("on", false);
    return paused;
}
}  // namespace

TEST(Pause, TheBotLeavesThePausePanelToThePersonAtTheWindow) {
    struct Case {
        const char* name;
        const char* focus;
    };
    const Case cases[] = {
        {"window left", R"({"t":5,"do":"focus","on":false})"
                        "\n"},
        {"window left and come back to", R"({"t":5,"do":"focus","on":false})"
                                         "\n"
                                         R"({"t":7,"do":"focus","on":true})"
                                         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(pausedAtTheEnd(c.focus)) << "the bot pressed Resume";
    }
}
