// Input: press and release edges last exactly one frame, a tap between two frames is not lost,
// mouse axes are per-frame motion, and code steering wins over the on-screen joystick.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "support/TestEngine.h"

using namespace hewn;

namespace {

// Feeds raw device events into Input, steps the engine and checks what game code would read in
// that frame. Injected events wait until stepEngine latches them, so most checks come in an
// inject, step, read order. The edge tests run one script over a table of devices, each entry
// pairing an injector with its three queries, so pointer, mouse, pad and keys are held to the same
// rules. The later tests cover what is built on top: pointer position, axes, key names, the move
// intent and pad removal.
struct Device {
    const char* name;
    std::function<void(Input&, bool down)> inject;
    std::function<bool(const Input&)> pressed, held, released;
};

// The entry for mouse button 0 asks both the pointer and the button queries, so it fails if the
// two ever disagree.
std::vector<Device> devices() {
    return {
        {"pointer",
         [](Input& in, bool d) {
             d ? in.injectPointerDown({10, 20}) : in.injectPointerUp({10, 20});
         },
         [](const Input& in) { return in.pointerPressed(); },
         [](const Input& in) { return in.pointerHeld(); },
         [](const Input& in) { return in.pointerReleased(); }},
        {"mouse button 0 is the pointer", [](Input& in, bool d) { in.injectMouseButton(0, d); },
         [](const Input& in) { return in.pointerPressed() && in.mouseButtonPressed(0); },
         [](const Input& in) { return in.pointerHeld() && in.mouseButtonHeld(0); },
         [](const Input& in) { return in.pointerReleased() && in.mouseButtonReleased(0); }},
        {"right mouse button", [](Input& in, bool d) { in.injectMouseButton(1, d); },
         [](const Input& in) { return in.mouseButtonPressed(1); },
         [](const Input& in) { return in.mouseButtonHeld(1); },
         [](const Input& in) { return in.mouseButtonReleased(1); }},
        {"pad button A",
         [](Input& in, bool d) {
             // Connected first, because button events from an absent pad are ignored; repeating it
             // for the release does no harm to the held button.
             in.injectPadConnected(true);
             in.injectPadButton(PadButton::A, d);
         },
         [](const Input& in) { return in.padButtonPressed(PadButton::A); },
         [](const Input& in) { return in.padButtonHeld(PadButton::A); },
         [](const Input& in) { return in.padButtonReleased(PadButton::A); }},
        {"key F", [](Input& in, bool d) { in.injectKey(Key::F, d); },
         [](const Input& in) { return in.keyPressed(Key::F); },
         [](const Input& in) { return in.keyHeld(Key::F); },
         [](const Input& in) { return in.keyReleased(Key::F); }},
    };
}

// (pressed, held, released) per frame.
using Edges = std::vector<std::string>;
// One frame as three letters: "PH-" is the frame of a press, "-H-" a hold, "--R" the release, when
// held is already false.
std::string edges(const Device& d, const Input& in) {
    return std::string(d.pressed(in) ? "P" : "-") + (d.held(in) ? "H" : "-") +
           (d.released(in) ? "R" : "-");
}

// The first frame, before any event, gives the idle "---". The press then spans three frames but
// shows its P in the first alone, and the R is gone one frame after the release.
TEST(Input, EdgesLastExactlyOneFrame) {
    for (const Device& d : devices()) {
        SCOPED_TRACE(d.name);
        auto e = test::makeEngine();
        Input& in = addInput(*e);
        Edges seen;
        auto frame = [&] {
            stepEngine(*e, test::kFrame);
            seen.push_back(edges(d, in));
        };
        frame();
        d.inject(in, true);
        EXPECT_FALSE(d.held(in)) << "nothing before the frame latches it";
        frame();
        frame();
        frame();
        d.inject(in, false);
        frame();
        frame();
        EXPECT_EQ(seen, (Edges{"---", "PH-", "-H-", "-H-", "--R", "---"}));
    }
}

// Down, up and down again arrive before a single frame. One change is taken per frame, so they
// play out over three frames in order, and the fourth shows a plain hold.
TEST(Input, ATapBetweenTwoFramesIsAPressThenARelease) {
    for (const Device& d : devices()) {
        SCOPED_TRACE(d.name);
        auto e = test::makeEngine();
        Input& in = addInput(*e);
        Edges seen;
        d.inject(in, true);
        d.inject(in, false);
        d.inject(in, true);
        for (int f = 0; f < 4; ++f) {
            stepEngine(*e, test::kFrame);
            seen.push_back(edges(d, in));
        }
        EXPECT_EQ(seen, (Edges{"PH-", "--R", "PH-", "-H-"}));
    }
}

// A goes down and up before the first frame, so its release is still waiting when everything is
// let go; Space and the pointer are really held. All three must show a release in the second
// frame.
TEST(Input, KeysAreIndependentAndReleaseAllLetsGoOfEverything) {
    auto e = test::makeEngine();
    Input& in = addInput(*e);
    in.injectKey(Key::A, true);
    in.injectKey(Key::A, false);
    in.injectKey(Key::Space, true);
    in.injectPointerDown({5, 5});
    stepEngine(*e, test::kFrame);
    EXPECT_TRUE(in.keyPressed(Key::A));
    EXPECT_TRUE(in.keyPressed(Key::Space));
    in.injectReleaseAll();
    stepEngine(*e, test::kFrame);
    EXPECT_TRUE(in.keyReleased(Key::A)) << "the waiting release";
    EXPECT_TRUE(in.keyReleased(Key::Space));
    EXPECT_TRUE(in.pointerReleased());
    // One more frame, since the release edges are still up in the one before.
    stepEngine(*e, test::kFrame);
    EXPECT_FALSE(in.keyHeld(Key::Space) || in.pointerHeld() || in.keyReleased(Key::Space));
}

// A move after the press in the same gap counts at once, so the first frame reads 110, 210. A
// second press has to wait behind the release, and its position waits with it: 120, 220 first,
// then 500, 600.
TEST(Input, ThePointerPositionFollowsMovesAndStaysWithAWaitingPress) {
    auto e = test::makeEngine();
    Input& in = addInput(*e);
    in.injectPointerDown({100, 200});
    in.injectPointerMove({110, 210});
    stepEngine(*e, test::kFrame);
    EXPECT_EQ(in.pointerPosition(), (Vec2{110, 210}));
    in.injectPointerUp({120, 220});
    in.injectPointerDown({500, 600});  // waits a frame: the position stays where it was let go
    stepEngine(*e, test::kFrame);
    EXPECT_EQ(in.pointerPosition(), (Vec2{120, 220}));
    stepEngine(*e, test::kFrame);
    EXPECT_EQ(in.pointerPosition(), (Vec2{500, 600}));
    EXPECT_TRUE(in.pointerPressed());
}

// Motions within a frame add up: 30 + 20 gives 50 across and -10 + 0 gives -10. The sum starts
// again at zero, so a frame without motion reads 0.
TEST(Input, MouseAxesAreThisFramesMotion) {
    auto e = test::makeEngine();
    Input& in = addInput(*e);
    in.injectMouseMotion({30, -10});
    in.injectMouseMotion({20, 0});
    stepEngine(*e, test::kFrame);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 50 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -10 * Input::kMouseAxisPerPixel);
    stepEngine(*e, test::kFrame);
    EXPECT_EQ(in.axis("Mouse X"), 0);
}

// A joystick value is read at once, whereas setting or clearing a code value takes effect at the
// next frame. The 0.5 set while code steers is hidden but kept, and shows again after the clear.
TEST(Input, CodeSteeringWinsOverTheJoystickUntilCleared) {
    auto e = test::makeEngine();
    Input& in = addInput(*e);
    EXPECT_EQ(in.axis("Horizontal"), 0);
    in.setLiveAxis("Horizontal", 0.25f);
    EXPECT_EQ(in.axis("Horizontal"), 0.25f) << "the joystick's value is seen at once";
    in.setAxis("Horizontal", -1);
    EXPECT_EQ(in.axis("Horizontal"), 0.25f) << "code values wait for the next frame";
    stepEngine(*e, test::kFrame);
    EXPECT_EQ(in.axis("Horizontal"), -1);
    in.setLiveAxis("Horizontal", 0.5f);
    EXPECT_EQ(in.axis("Horizontal"), -1);
    in.clearAxis("Horizontal");
    stepEngine(*e, test::kFrame);
    EXPECT_EQ(in.axis("Horizontal"), 0.5f);
}

TEST(Input, KeyNames) {
    struct Case {
        const char* name;
        std::optional<Key> key;
    } cases[] = {{"F", Key::F},           {"f", Key::F},
                 {"Space", Key::Space},   {"leftshift", Key::LeftShift},
                 {"Digit1", Key::Digit1}, {"F12", Key::F12},
                 {"Enter", Key::Return},  {"return", Key::Return},
                 {"Shift", std::nullopt}, {"", std::nullopt}};
    // Letter case does not matter and Enter is another name for Return, but a bare "Shift" names
    // no key, as it does not say which side.
    for (auto& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
    // Goes through every value below kKeyCount, so a new key without a name of its own fails here.
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_EQ(keyFromName(keyName(static_cast<Key>(k))), static_cast<Key>(k));
}

TEST(Input, KeysAndPadsFeedOneMoveIntentAsTheJoystickWould) {
    const float diag = std::sqrt(0.5f);
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<PadButton> buttons;
        // Stick up is -1 here and becomes +1 in the intent. The half-way row fits a dead zone of
        // 0.25 with the rest stretched to full range: (0.625 - 0.25) / 0.75 = 0.5. The row at 0.2,
        // 0.1 has length 0.22 and stays inside it.
        Vec2 stick;  // the pad's own axes: y down
        // When set, arrow keys and d-pad no longer steer, while W A S D and the stick still do.
        bool menusTakeArrows;
        Vec2 want;  // x right, y up the screen
    } cases[] = {
        {"W", {Key::W}, {}, {}, false, {0, 1}},
        {"arrow left", {Key::Left}, {}, {}, false, {-1, 0}},
        {"W and D: a diagonal no faster", {Key::W, Key::D}, {}, {}, false, {diag, diag}},
        {"opposite keys cancel", {Key::A, Key::D}, {}, {}, false, {0, 0}},
        {"the menus take the arrows", {Key::Down}, {}, {}, true, {0, 0}},
        {"but not W A S D", {Key::S}, {}, {}, true, {0, -1}},
        {"d-pad", {}, {PadButton::DpUp, PadButton::DpLeft}, {}, false, {-diag, diag}},
        {"the menus take the d-pad", {}, {PadButton::DpUp}, {}, true, {0, 0}},
        {"stick up", {}, {}, {0, -1}, false, {0, 1}},
        {"stick inside its dead zone", {}, {}, {0.2f, 0.1f}, false, {0, 0}},
        {"stick half way", {}, {}, {0.625f, 0}, false, {0.5f, 0}},
        {"stick with the menus up", {}, {}, {-1, 0}, true, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = test::makeEngine();
        Input& in = addInput(*e);
        in.setMenusTakeArrows(c.menusTakeArrows);
        // Must come before the buttons and axes, which do nothing without a pad. The rows with
        // keys alone send a centred stick, so it adds nothing to them.
        in.injectPadConnected(true);
        for (Key k : c.keys) in.injectKey(k, true);
        for (PadButton b : c.buttons) in.injectPadButton(b, true);
        in.injectPadAxis(PadAxis::LeftX, c.stick.x);
        in.injectPadAxis(PadAxis::LeftY, c.stick.y);
        stepEngine(*e, test::kFrame);
        Vec2 got = in.moveIntent();
        EXPECT_NEAR(got.x, c.want.x, 1e-5f);
        EXPECT_NEAR(got.y, c.want.y, 1e-5f);
    }
}

// Input from a pad that is not connected is dropped: no button, no movement, and the last device
// remains Touch.
TEST(Input, APadPulledOutLetsGoAndAPadThatIsGonePressesNothing) {
    auto e = test::makeEngine();
    Input& in = addInput(*e);
    in.injectPadButton(PadButton::A, true);  // no pad yet
    in.injectPadAxis(PadAxis::LeftX, 1);
    stepEngine(*e, test::kFrame);
    EXPECT_FALSE(in.padButtonHeld(PadButton::A));
    EXPECT_EQ(in.moveIntent(), (Vec2{0, 0}));
    EXPECT_EQ(in.lastDevice(), InputDevice::Touch);

    in.injectPadConnected(true);
    in.injectPadButton(PadButton::B, true);
    in.injectPadAxis(PadAxis::LeftY, -1);
    stepEngine(*e, test::kFrame);
    EXPECT_TRUE(in.padButtonHeld(PadButton::B));
    EXPECT_EQ(in.lastDevice(), InputDevice::Pad);
    // No button-up or centred stick is sent. Pulling the pad out must by itself release B and
    // clear the stick, or the character would walk on.
    in.injectPadConnected(false);
    stepEngine(*e, test::kFrame);
    EXPECT_TRUE(in.padButtonReleased(PadButton::B));
    EXPECT_EQ(in.moveIntent(), (Vec2{0, 0}));
}

TEST(Input, PlainKeysAreTheOnesThatAskForNothingElse) {
    struct Case {
        Key key;
        bool plain;
    } cases[] = {{Key::Q, true},       {Key::Digit5, true},     {Key::Space, true},
                 {Key::Return, true},  {Key::Up, false},        {Key::Tab, false},
                 {Key::Escape, false}, {Key::LeftShift, false}, {Key::F11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(keyName(c.key));
        // A fresh engine for each key, so that no earlier press is still held or waiting.
        auto e = test::makeEngine();
        Input& in = addInput(*e);
        in.injectKey(c.key, true);
        stepEngine(*e, test::kFrame);
        EXPECT_EQ(in.plainKeyPressed(), c.plain);
        // Takes effect within the same frame, without a step, so code that asks later in the frame
        // no longer sees the press.
        in.consumeKey(c.key);
        EXPECT_FALSE(in.plainKeyPressed()) << "a press a control took";
    }
}

}  // namespace
