// Settings panel: the three process-wide switches across reloads, the outline reload, the panel,
// scene names that cannot be loaded; on the shipped screen, the pause while it is open and the
// camera shake switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/GameComponents.h"
#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "presentation/CameraMovement.h"
#include "presentation/Setting.h"
#include "support/GameOnAssets.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;

namespace {

// Runs the settings component in two settings: a small fixture scene, where switches, reloads and
// scene names are driven by direct calls, and the shipped game screen, where taps open and close
// the panel. The three switches are static flags that outlive a scene, so the fixture clears them
// before and after each test. A scene load takes effect at the end of a frame, so tests step the
// engine before looking at the new scene. One test starts the test program again to see the flags
// in a fresh process.
constexpr const char* kChildEnv = "HEWN_SETTING_FRESH_PROCESS";

void resetFlags(bool v = false) {
    Setting::outline = Setting::newhouses = Setting::texture = v;
}

class SettingPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared before the scene loads, because the scene's toggles and match take their state
        // from the flags when they start.
        resetFlags();
        auto reg = std::make_shared<ComponentRegistry>();
        registerAllComponents(*reg);
        // Registers the UI components only if the first call has not already done so, to avoid
        // registering them twice.
        if (!reg->find("Toggle")) registerUiComponents(*reg);
        engine = test::makeEngine(reg, test::fixtures() / "presentation");
        // Set before the scene loads, so that stored values go to this test's own folder.
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "prefs.json", &engine->log()));
        addUi(*engine);
        EngineHost(*engine).loadSceneNow("scenes/Settings");
        stepEngine(*engine, kFrame);
    }
    // The flags are static, so without this a switch left on would carry over into later tests in
    // the same process.
    void TearDown() override { resetFlags(); }

    // Looked up on each call, since a reload destroys the old component: a reference kept across a
    // reload would dangle.
    Setting& setting() { return *engine->scene().findObjectOfType<Setting>(); }
    Gamemanager& manager() { return *engine->scene().findObjectOfType<Gamemanager>(); }
    Toggle& toggle(const char* name) { return *engine->scene().find(name)->getComponent<Toggle>(); }
    // The load happens at the end of the frame, the new scene starts in the next one.
    void settle() { frames(*engine, 2); }

    test::TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(SettingPanel, TextureSwitchReachesTheMatchOnlyAfterAReload) {
    ASSERT_FALSE(manager().creative);
    ASSERT_TRUE(toggle("Texture").click());
    EXPECT_TRUE(Setting::texture);
    // Several frames pass to show that the match does not pick the flag up late; only the reload
    // below makes it read the flag again.
    frames(*engine, 5);
    EXPECT_FALSE(manager().creative) << "the running match keeps its look";

    setting().reload();
    settle();
    EXPECT_TRUE(manager().creative);
}

TEST_F(SettingPanel, SwitchesShowTheirFlagsAfterAReload) {
    struct Case {
        bool newhouses, texture;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        setting()._newhouse(c.newhouses);
        setting().istexture(c.texture);
        // A Ref turns false once its object is destroyed, which proves that the scene was really
        // replaced and the toggles below belong to the new one.
        Ref<GameObject> before = setting().gameObject().ref();
        setting().reload();
        settle();
        ASSERT_FALSE(before) << "a fresh scene";
        EXPECT_EQ(toggle("NewHouses").isOn(), c.newhouses);
        EXPECT_EQ(toggle("Texture").isOn(), c.texture);
        EXPECT_EQ(Setting::newhouses, c.newhouses);
        EXPECT_EQ(Setting::texture, c.texture);
    }
}

TEST_F(SettingPanel, OutlineIsSetBeforeTheSceneReloadsAtOnce) {
    Ref<GameObject> before = setting().gameObject().ref();
    // No reload() call is needed: Setoutline sets the flag and requests the load itself. The load
    // stays pending until the end of the frame, so a single step is enough here.
    setting().Setoutline(true);
    EXPECT_TRUE(Setting::outline);
    EXPECT_TRUE(engine->sceneLoadPending());
    stepEngine(*engine, kFrame);
    EXPECT_FALSE(before) << "reloaded at the end of the same frame";
    EXPECT_EQ(engine->scene().name(), "scenes/Settings");
    EXPECT_TRUE(Setting::outline);
}

TEST_F(SettingPanel, FlagsAreNeverStored) {
    setting()._newhouse(true);
    setting().Setoutline(true);
    // Setoutline has asked for a reload, so the new scene must be in place before setting() is
    // used again.
    settle();
    setting().istexture(true);
    engine->prefs().flush();
    for (const auto& [key, value] : engine->prefs().values()) {
        EXPECT_EQ(key.find("outline"), std::string::npos);
        EXPECT_EQ(key.find("texture"), std::string::npos);
        EXPECT_EQ(key.find("newhouse"), std::string::npos);
    }
}

TEST_F(SettingPanel, ShowsAndHidesThePanel) {
    GameObject* panel = engine->scene().find("Panel");
    ASSERT_EQ(panel, nullptr) << "inactive in the layout";
    setting().Showpanel();
    // A lookup by this bare name skips an inactive object, so it finds the panel only after
    // Showpanel. The pointer is then kept, because after hidepanel the lookup would fail again.
    panel = engine->scene().find("Panel");
    ASSERT_NE(panel, nullptr);
    setting().hidepanel();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(SettingPanel, LoadsASceneByName) {
    setting().Loadscene("scenes/Other");
    stepEngine(*engine, kFrame);
    EXPECT_EQ(engine->scene().name(), "scenes/Other");
    EXPECT_NE(engine->scene().find("OtherMarker"), nullptr);
}

TEST_F(SettingPanel, RefusesNamesThatLeaveAssetsOrNameNoScene) {
    for (const char* name : {"../build", "/etc/passwd", "scenes/../../CMakeLists", "scenes/Missing",
                             "templates/NotAScene", ""}) {
        // Cleared for each name, so that a message about an earlier name cannot satisfy the check
        // below.
        engine->log().clearHistory();
        Ref<GameObject> before = setting().gameObject().ref();
        setting().Loadscene(name);
        frames(*engine, 2);
        EXPECT_TRUE(before) << name << ": the current scene goes on";
        EXPECT_EQ(engine->scene().name(), "scenes/Settings") << name;
        // An empty needle would be found in any line, so an empty name is searched for by its
        // quoted form in the message.
        const std::string needle = *name ? std::string(name) : std::string("scene ''");
        bool logged = false;
        for (const std::string& line : engine->log().history())
            logged = logged || line.find(needle) != std::string::npos;
        EXPECT_TRUE(logged) << name << ": a message on the debug log";
    }
}

TEST_F(SettingPanel, ReloadsASceneOutsideTheBuildListByName) {
    EngineHost(*engine).loadSceneNow("scenes/Unlisted");
    // An index of -1 means the scene is not in the build list, so the reload can only find it by
    // name.
    ASSERT_EQ(engine->scene().buildIndex(), -1);
    Ref<GameObject> before = setting().gameObject().ref();
    setting().reload();
    stepEngine(*engine, kFrame);
    EXPECT_FALSE(before);
    EXPECT_EQ(engine->scene().name(), "scenes/Unlisted");
}

// Process-wide, but only for the life of the process: a fresh one starts with every switch off.
TEST(SettingFlags, OffInAFreshProcess) {
    // This branch runs in the child process. It returns before the launch below, so the child does
    // not start another one.
    if (std::getenv(kChildEnv)) {
        EXPECT_FALSE(Setting::outline);
        EXPECT_FALSE(Setting::newhouses);
        EXPECT_FALSE(Setting::texture);
        return;
    }
    // All flags are on in the parent, so a child that sees them off did not get them from here.
    resetFlags(true);
    // The path names this process by its pid, because /proc/self/exe would point at the shell that
    // std::system starts. The variable is set for that one command only, and the exit code is 0
    // only if the child's checks pass.
    const std::string cmd = std::string(kChildEnv) + "=1 /proc/" + std::to_string(::getpid()) +
                            "/exe --gtest_filter=SettingFlags.OffInAFreshProcess >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    resetFlags();
}

}  // namespace

// On the shipped screen: a phone has no Escape key, so the gear's panel is its pause.
namespace {

using hewn::test::GameOnAssets;

TEST(SettingsOnTheGameScreen, TheGearPausesARunningMatchUntilTheClose) {
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "in the match" : "before the start tap");
        GameOnAssets g;
        if (started)
            g.startMatch();
        else
            g.untilTapsTaken();
        g.seconds(1.0);
        auto gear = g.centreOf("Canvas/Settings");
        ASSERT_TRUE(gear);
        // The taps land a little off centre, as a finger would, and must still hit the button.
        g.tap({gear->x + 12, gear->y - 8});
        ASSERT_TRUE(g->scene().find("Canvas/SettingsPanel")->activeSelf());
        // Opening the panel pauses only a match that has started; before the start tap there is
        // nothing to pause.
        EXPECT_EQ(g->paused(), started);
        const float clock = g.manager().remainingTime();
        g.seconds(3.0);
        EXPECT_EQ(g.manager().remainingTime(), clock) << "the clock ran under the panel";
        EXPECT_FALSE(g->scene().find("Canvas/PausePanel")->activeSelf())
            << "the pause panel shows under the settings";
        auto close = g.centreOf("Canvas/SettingsPanel/Close");
        ASSERT_TRUE(close);
        g.tap({close->x - 40, close->y + 12});
        EXPECT_FALSE(g->scene().find("Canvas/SettingsPanel")->activeSelf());
        EXPECT_FALSE(g->paused()) << "closing the panel left the match paused";
        EXPECT_FALSE(g->scene().find("Canvas/PausePanel")->activeSelf());
        g.seconds(1.0);
        if (started) {
            // One second was played after the close; 0.1 s is left as tolerance.
            EXPECT_LT(g.manager().remainingTime(), clock - 0.9f);
        }
    }
}

TEST(SettingsOnTheGameScreen, TheCameraShakeSwitchIsStoredAndStopsTheShake) {
    for (bool shake : {true, false}) {
        SCOPED_TRACE(shake ? "shake on" : "shake off");
        GameOnAssets g;
        g.untilTapsTaken();
        if (!shake) {
            g.tap(*g.centreOf("Canvas/Settings"));
            g.tap(*g.centreOf("Canvas/SettingsPanel/CameraShake"));
            g.tap(*g.centreOf("Canvas/SettingsPanel/Close"));
        }
        // With the shake on, the switch is never touched, so the default of 1 may be what answers.
        // With it off, the 0 must have been stored by the tap.
        EXPECT_EQ(g->prefs().getInt(Setting::kShakeKey, 1), shake ? 1 : 0);
        auto* follow = hewn::Camera::main(g->scene())->gameObject().getComponent<CameraMovement>();
        ASSERT_TRUE(follow && follow->enabled());
        shakeCamera(*g);  // what a knock-down of the player asks for
        EXPECT_EQ(follow->shaking(), shake);
    }
}

}  // namespace
