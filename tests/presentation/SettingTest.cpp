// Settings panel: the three process-wide switches across reloads, the outline reload, the panel,
// and scene names that cannot be loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/GameComponents.h"
#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "presentation/Setting.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;

namespace {

// Runs the settings panel in a fixture scene and follows its three switches, which are static and
// so outlive any scene. A reload asked for during a frame happens at that frame's end, and the new
// scene's components start in the next one, so tests step the engine before looking at the result.
// Weak references to the old objects show whether the scene was really replaced. The last test
// starts this same program again to see the switches in a new process.
constexpr const char* kChildEnv = "HEWN_SETTING_FRESH_PROCESS";

void resetFlags(bool v = false) {
    Setting::outline = Setting::newhouses = Setting::texture = v;
}

// The switches outlive each test's engine, so they are cleared both before and after a test;
// otherwise one test's choice would reach the next.
class SettingPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFlags();
        auto reg = std::make_shared<ComponentRegistry>();
        registerAllComponents(*reg);
        if (!reg->find("Toggle")) registerUiComponents(*reg);
        engine = test::makeEngine(reg, test::fixtures() / "presentation");
        // The prefs live in the test's own temporary folder and are set before the scene loads, so
        // its components find them in place.
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "prefs.json", &engine->log()));
        addUi(*engine);
        EngineHost(*engine).loadSceneNow("scenes/Settings");
        engine->step(kFrame);
    }
    void TearDown() override { resetFlags(); }

    // Looked up on every call, because a reload destroys the old objects. Do not keep the returned
    // reference across a reload.
    Setting& setting() { return *engine->scene().findObjectOfType<Setting>(); }
    Gamemanager& manager() { return *engine->scene().findObjectOfType<Gamemanager>(); }
    Toggle& toggle(const char* name) { return *engine->scene().find(name)->getComponent<Toggle>(); }
    // The load happens at the end of the frame, the new scene starts in the next one.
    void settle() { frames(*engine, 2); }

    // Declared before the engine so that the folder outlives the engine and the prefs file it
    // uses.
    test::TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(SettingPanel, TextureSwitchReachesTheMatchOnlyAfterAReload) {
    ASSERT_FALSE(manager().creative);
    ASSERT_TRUE(toggle("Texture").click());
    EXPECT_TRUE(Setting::texture);
    // Several frames pass to show that the manager does not pick up the switch while its scene is
    // running.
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
    // The flags carry over from case to case, so the second one flips both switches at once.
    for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        setting()._newhouse(c.newhouses);
        setting().istexture(c.texture);
        // The reference turns empty once its object is destroyed, which proves that the toggles
        // read below belong to a new scene.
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
    setting().Setoutline(true);
    EXPECT_TRUE(Setting::outline);
    // The call only asks for the load; the old scene is still there until the step below ends.
    EXPECT_TRUE(engine->sceneLoadPending());
    engine->step(kFrame);
    EXPECT_FALSE(before) << "reloaded at the end of the same frame";
    EXPECT_EQ(engine->scene().name(), "scenes/Settings");
    EXPECT_TRUE(Setting::outline);
}

TEST_F(SettingPanel, FlagsAreNeverStored) {
    setting()._newhouse(true);
    setting().Setoutline(true);
    // The outline switch has just asked for a reload, so the new scene must be up before its panel
    // is used again.
    settle();
    setting().istexture(true);
    // Flushed first, so that any write still waiting would count too.
    engine->prefs().flush();
    for (const auto& [key, value] : engine->prefs().values()) {
        EXPECT_EQ(key.find("outline"), std::string::npos);
        EXPECT_EQ(key.find("texture"), std::string::npos);
        EXPECT_EQ(key.find("newhouse"), std::string::npos);
    }
}

TEST_F(SettingPanel, ShowsAndHidesThePanel) {
    GameObject* panel = engine->scene().find("Panel");
    // The lookup by name skips inactive objects, so a null result here means hidden and not
    // absent.
    ASSERT_EQ(panel, nullptr) << "inactive in the layout";
    setting().Showpanel();
    panel = engine->scene().find("Panel");
    ASSERT_NE(panel, nullptr);
    setting().hidepanel();
    // The pointer stays good after hiding, since the panel is only deactivated and not destroyed.
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(SettingPanel, LoadsASceneByName) {
    setting().Loadscene("scenes/Other");
    engine->step(kFrame);
    EXPECT_EQ(engine->scene().name(), "scenes/Other");
    EXPECT_NE(engine->scene().find("OtherMarker"), nullptr);
}

TEST_F(SettingPanel, RefusesNamesThatLeaveAssetsOrNameNoScene) {
    // Paths that climb out of the assets, an absolute path, a climb hidden in the middle, names
    // with no scene behind them and an empty name.
    for (const char* name : {"../build", "/etc/passwd", "scenes/../../CMakeLists", "scenes/Missing",
                             "templates/NotAScene", ""}) {
        // Cleared for each case, so a message from an earlier name cannot pass for this one's.
        engine->log().clearHistory();
        Ref<GameObject> before = setting().gameObject().ref();
        setting().Loadscene(name);
        frames(*engine, 2);
        EXPECT_TRUE(before) << name << ": the current scene goes on";
        EXPECT_EQ(engine->scene().name(), "scenes/Settings") << name;
        // An empty search text would be found in any line, so the empty name is looked for in its
        // quoted form.
        const std::string needle = *name ? std::string(name) : std::string("scene ''");
        bool logged = false;
        for (const std::string& line : engine->log().history())
            logged = logged || line.find(needle) != std::string::npos;
        EXPECT_TRUE(logged) << name << ": a message on the debug log";
    }
}

TEST_F(SettingPanel, ReloadsASceneOutsideTheBuildListByName) {
    EngineHost(*engine).loadSceneNow("scenes/Unlisted");
    // With no build index, the scene can only be loaded again by its name.
    ASSERT_EQ(engine->scene().buildIndex(), -1);
    Ref<GameObject> before = setting().gameObject().ref();
    setting().reload();
    engine->step(kFrame);
    EXPECT_FALSE(before);
    EXPECT_EQ(engine->scene().name(), "scenes/Unlisted");
}

// Process-wide, but only for the life of the process: a fresh one starts with every switch off.
TEST(SettingFlags, OffInAFreshProcess) {
    // The child process takes this branch and returns, which also keeps it from starting a child
    // of its own.
    if (std::getenv(kChildEnv)) {
        EXPECT_FALSE(Setting::outline);
        EXPECT_FALSE(Setting::newhouses);
        EXPECT_FALSE(Setting::texture);
        return;
    }
    // All switches are on in the parent, so a child that finds them off did not get its values
    // from here.
    resetFlags(true);
    // The link under /proc leads to the running program wherever it was built, and it stays valid
    // because the parent waits for the command to finish. The filter limits the child to this one
    // test.
    const std::string cmd = std::string(kChildEnv) + "=1 /proc/" + std::to_string(::getpid()) +
                            "/exe --gtest_filter=SettingFlags.OffInAFreshProcess >/dev/null 2>&1";
    // The exit status is 0 only if the child's own expectations held.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    resetFlags();
}

}  // namespace
