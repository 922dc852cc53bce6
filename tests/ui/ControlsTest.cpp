// Buttons and toggles: a tap that ends on the control uses it, data bindings call the named
// operations, and bad bindings are reported with the object and field.
#include <gtest/gtest.h>

#include "platform/core/EngineHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/UiScene.h"

using namespace hewn;

namespace {

using Controls = test::UiTest;

// Each row presses at one point and releases at another, then compares the poke count. Only rows
// where both points lie on an interactable card expect 1. The label counts as part of the card, so
// starting on it and ending beside it is still a click.
TEST_F(Controls, ATapClicksTheButtonItStartsAndEndsOn) {
    const Vec2 onLabel{540, 560}, onCard{600, 640}, off{100, 100};
    struct Case {
        const char* what;
        Vec2 down, up;
        bool interactable;
        int pokes;
    } cases[] = {
        {"down and up on the card", onCard, onCard, true, 1},
        {"down on its label, up on the card", onLabel, onCard, true, 1},
        {"slides off before letting go", onCard, off, true, 0},
        {"slides on from outside", off, onCard, true, 0},
        {"not interactable", onCard, onCard, false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run this once before the body. Running it again gives each row
        // a new probe: the second row also expects exactly 1 poke, which a count carried over from
        // the first would turn into 2.
        SetUp();
        get<Button>("Canvas/Card").interactable = c.interactable;
        tap(c.down, c.up);
        EXPECT_EQ(probe().pokes, c.pokes);
    }
}

// The group sits on the same object as the button and the image, and its state is read back
// through both. No frame is stepped between a change and its check, so the new state must show at
// once.
TEST_F(Controls, AGroupThatIsNotInteractableGreysItsButtonsOut) {
    auto& button = get<Button>("Canvas/Card");
    auto& image = get<Image>("Canvas/Card");
    EXPECT_EQ(image.drawColor(), (Color{1, 1, 1, 1}));
    get<CanvasGroup>("Canvas/Card").interactable = false;
    EXPECT_FALSE(button.isInteractable());
    EXPECT_EQ(image.drawColor(), button.disabledColor);
    EXPECT_FALSE(ui->click(find("Canvas/Card")));
    // Interactable goes back on before the fade, so the image is out of its disabled colour and
    // its alpha is the plain 1 times 0.5.
    get<CanvasGroup>("Canvas/Card").interactable = true;
    get<CanvasGroup>("Canvas/Card").alpha = 0.5f;
    EXPECT_FLOAT_EQ(image.drawColor().a, 0.5f);
    EXPECT_FLOAT_EQ(get<Text>("Canvas/Card/Label").drawColor().a, 0.5f)
        << "and everything under it";
}

TEST_F(Controls, CodeClicksAndListenersRunWithTheDataCalls) {
    auto& button = get<Button>("Canvas/Card");
    std::vector<std::string> order;
    // The listener records the poke count at the moment it runs. "listener:1" therefore proves
    // that the bound call came first; the other order would record "listener:0".
    button.onClick.addListener(
        [&] { order.push_back("listener:" + std::to_string(probe().pokes)); });
    EXPECT_TRUE(ui->click(find("Canvas/Card")));
    EXPECT_EQ(order, (std::vector<std::string>{"listener:1"})) << "data calls first";
    EXPECT_FALSE(ui->click(find("Manager"))) << "nothing to click";
}

TEST_F(Controls, AToggleFlipsAndPassesItsState) {
    auto& toggle = get<Toggle>("Canvas/Switch");
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(find("Canvas/Switch/Tick").activeSelf()) << "the tick shows the state";
    tap({840, 960}, {840, 960});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(find("Canvas/Switch/Tick").activeSelf());
    tap({840, 960}, {840, 960});
    EXPECT_EQ(probe().flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(probe().words, (std::vector<std::string>{"switched", "switched"}))
        << "its own argument";
    // The second tap left the toggle off, so this must not add a third flag.
    toggle.setIsOn(false);  // no change, no call
    // Turns the toggle on silently. The count stays at 2, and the setIsOn(false) after it becomes
    // a real change that adds the last false.
    toggle.setIsOnWithoutNotify(true);
    EXPECT_EQ(probe().flags.size(), 2u);
    toggle.setIsOn(false);
    EXPECT_EQ(probe().flags, (std::vector<bool>{true, false, false}));
}

// Targets and calls pair up by index. Five targets face six calls: entries 0 to 3 each fail in a
// different way, entry 4 is good, and entry 5 is a valid call with no target left to pair with.
TEST_F(Controls, BadBindingsAreReportedAndLeftOut) {
    dir.write("scenes/Bad.json", R"({"objects": [
      {"id": "mgr", "name": "Manager", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button",
           "onClickTargets": [{"ref": "mgr"}, {"ref": "mgr"}, {"ref": "mgr"}, {"ref": "mgr"}, {"ref": "mgr"}],
           "onClickCalls": ["Probe.Relaod", "Prob.Poke", "Probe.SetFlag:maybe", "Poke", "Probe.Poke", "Probe.Poke"]}]}]}]})");
    EngineHost(*engine).loadSceneNow("scenes/Bad");
    // Ends at the open bracket, so each check adds its own index and the message that goes with
    // it.
    std::string at = "Canvas/Next: component Button: field 'onClickCalls[";
    EXPECT_TRUE(
        engine->log().contains(at + "0]': component Probe has no operation named 'Relaod'"));
    EXPECT_TRUE(engine->log().contains(at + "1]': no component type named 'Prob'"));
    EXPECT_TRUE(engine->log().contains(at + "2]': Probe.SetFlag takes true or false, not 'maybe'"));
    EXPECT_TRUE(engine->log().contains(at + "3]': 'Poke' is not Type.Operation"));
    EXPECT_TRUE(engine->log().contains(at + "5]': no target object"));
    EXPECT_TRUE(ui->click(find("Canvas/Next")));
    // Entries 4 and 5 both name Probe.Poke, so a count of 1 also shows that the one without a
    // target was dropped.
    EXPECT_EQ(probe().pokes, 1) << "the one good call still works";
}

TEST_F(Controls, AButtonWhoseTargetIsGoneReportsItOnClick) {
    engine->scene().destroy(find("Manager"));
    stepEngine(*engine, test::kFrame);
    // The click still counts as handled because the button itself exists; the lost target shows up
    // only in the log.
    EXPECT_TRUE(ui->click(find("Canvas/Card")));
    EXPECT_TRUE(engine->log().contains(
        "Canvas/Card: component Button: the target of 'Probe.Poke' is gone"));
}

}  // namespace
