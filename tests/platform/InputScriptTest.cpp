// Input files: strict parsing with line and field in every message, and playback on time.
#include <gtest/gtest.h>

#include "platform/core/EngineHost.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSetup.h"
#include "support/TestEngine.h"

using namespace hewn;

// Checks input files from text to effect: parse turns lines of JSON into timed actions or refuses
// the text with a message, and an InputScript added to the engine as a system plays the actions
// into Input. The playback tests step the engine to just before or onto the frame of an action and
// look at Input between steps. Frames run at 60 a second, so an action at t = 0.5 belongs to frame
// 30.
TEST(InputScript, BadLinesNameTheLineAndTheField) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {R"({"t": 0, "do": "press", "x": 1})", "in.jsonl:1: field 'y': is missing"},
        {"\n{\"t\": 1, \"do\": \"fly\"}", "in.jsonl:2: field 'do': unknown action 'fly'"},
        {R"({"t": -1, "do": "dump"})", "field 't': must not be negative"},
        {"{\"t\": 2, \"do\": \"dump\"}\n{\"t\": 1, \"do\": \"dump\"}",
         "in.jsonl:2: field 't': goes back in time"},
        {R"({"t": 0, "do": "key", "key": "Nope", "action": "down"})", "field 'key': names no key"},
        {R"({"t": 0, "do": "key", "key": "F", "action": "hold"})", "field 'action'"},
        {R"({"t": 0, "do": "joystick", "h": 2, "v": 0})", "field 'h': must be within -1 and 1"},
        {R"({"t": 0, "do": "click", "path": ""})", "field 'path': expected a non-empty text"},
        {R"({"t": 0, "do": "dump", "extra": 1})", "field 'extra': is not a field of this action"},
        {R"({"t": 0, "do": )", "in.jsonl:1: not valid JSON"},
        {R"([1, 2])", "expected a JSON object"},
        {R"({"t": 0, "do": "pad"})", "field 'do': a pad action needs"},
        {R"({"t": 0, "do": "pad", "connected": 1})", "field 'connected': expected true or false"},
        {R"({"t": 0, "do": "pad", "axis": "leftz", "value": 0})", "field 'axis': expected leftx"},
        {R"({"t": 0, "do": "pad", "axis": "lefty", "value": -1.5})",
         "field 'value': must be within -1 and 1"},
        {R"({"t": 0, "do": "pad", "axis": "lefty"})", "field 'value': is missing"},
        {R"({"t": 0, "do": "pad", "button": "z", "action": "down"})",
         "field 'button': names no gamepad button"},
        {R"({"t": 0, "do": "pad", "button": "a", "action": "press"})", "field 'action'"},
        {R"({"t": 0, "do": "pad", "button": "a", "action": "up", "value": 1})",
         "field 'value': is not a field of this action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so a message left by the case before can't satisfy the check.
        std::string err;
        EXPECT_FALSE(InputScript::parse(c.text, "in.jsonl", err));
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
}

TEST(InputScript, ActionsLandOnTheFrameOfTheirTime) {
    std::string err;
    auto actions = InputScript::parse(
        "{\"t\": 0.5, \"do\": \"press\", \"x\": 100, \"y\": 1900}\n"
        "{\"t\": 0.5, \"do\": \"joystick\", \"h\": 0.5, \"v\": -1}\n"
        "{\"t\": 1.0, \"do\": \"release\", \"x\": 100, \"y\": 1900}\n"
        "{\"t\": 1.0, \"do\": \"click\", \"path\": \"Canvas/Cards/Income\"}\n",
        "in.jsonl", err);
    ASSERT_TRUE(actions) << err;
    auto e = test::makeEngine();
    Input& input = addInput(*e);
    // The actions are moved into the script and the script into the engine, which then owns it.
    // The reference is kept to set the callback and to ask whether the script has finished.
    auto& script = EngineHost(*e).addSystem(std::make_unique<InputScript>(std::move(*actions)));
    std::vector<std::string> clicks;
    // Set before the first frame is stepped, so that the click at t = 1.0 finds a listener.
    script.onClick = [&](const std::string& p) { clicks.push_back(p); };
    // 29 frames come to about 0.483 s, just short of the press at 0.5.
    test::frames(*e, 29);
    EXPECT_FALSE(input.pointerHeld());
    test::frames(*e, 1);  // frame 30: t = 0.5
    EXPECT_TRUE(input.pointerPressed());
    // The file's top-left y of 1900 is 20 px above the bottom of a 1920 px screen.
    EXPECT_EQ(input.pointerPosition(), (Vec2{100, 20}));
    test::frames(*e, 1);
    // The joystick line shares t = 0.5 with the press, and its values must be in place a frame
    // after the press. h and v reach the named axes with their signs unchanged.
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), -1.0f);
    test::frames(*e, 29);  // frame 60: t = 1.0
    EXPECT_TRUE(input.pointerReleased());
    // The click is delivered as the path written in the file, exactly once, in the same step as
    // the release that shares its time.
    EXPECT_EQ(clicks, std::vector<std::string>{"Canvas/Cards/Income"});
    // True as soon as the last action has been played, with no further frame needed.
    EXPECT_TRUE(script.finished());
}

TEST(InputScript, PadEventsAndEnterReachTheInput) {
    std::string err;
    auto actions = InputScript::parse(
        "{\"t\": 0.1, \"do\": \"pad\", \"connected\": true}\n"
        "{\"t\": 0.1, \"do\": \"key\", \"key\": \"Enter\", \"action\": \"down\"}\n"
        "{\"t\": 0.2, \"do\": \"pad\", \"axis\": \"leftx\", \"value\": -1}\n"
        "{\"t\": 0.2, \"do\": \"pad\", \"axis\": \"righttrigger\", \"value\": 0.5}\n"
        "{\"t\": 0.2, \"do\": \"pad\", \"button\": \"dpup\", \"action\": \"down\"}\n"
        "{\"t\": 0.3, \"do\": \"pad\", \"connected\": false}\n",
        "in.jsonl", err);
    ASSERT_TRUE(actions) << err;
    auto e = test::makeEngine();
    Input& input = addInput(*e);
    EngineHost(*e).addSystem(std::make_unique<InputScript>(std::move(*actions)));
    test::frames(*e, 6);  // t = 0.1
    // The file's name "Enter" stands for Key::Return.
    EXPECT_TRUE(input.keyPressed(Key::Return));
    // The pad was connected at the same time, one line earlier, yet the key counts as the last
    // device used.
    EXPECT_EQ(input.lastDevice(), InputDevice::Keys);
    test::frames(*e, 6);  // t = 0.2
    EXPECT_TRUE(input.padConnected());
    EXPECT_FLOAT_EQ(input.padAxis(PadAxis::LeftX), -1);
    EXPECT_FLOAT_EQ(input.padAxis(PadAxis::RightTrigger), 0.5f);
    EXPECT_TRUE(input.padButtonPressed(PadButton::DpUp));
    // The axis and button lines at t = 0.2 move the last device from the keys to the pad.
    EXPECT_EQ(input.lastDevice(), InputDevice::Pad);
    test::frames(*e, 6);  // t = 0.3: pulled out
    EXPECT_FALSE(input.padConnected());
    // The file has no "up" line for this button. Losing the pad must itself release what was held
    // and bring the axes back to 0, or a pulled pad would leave input stuck.
    EXPECT_TRUE(input.padButtonReleased(PadButton::DpUp));
    EXPECT_FLOAT_EQ(input.padAxis(PadAxis::LeftX), 0);
}
