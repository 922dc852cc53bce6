// The one input interface: the primary pointer (touch or left mouse button), keys, mouse buttons,
// one gamepad (device-neutral: the window's backend feeds it) and named axes, and the movement
// intent every device but the finger feeds. The window, an input file or code inject events at any
// time during a frame; beginFrame latches them, so every press and release edge is seen for exactly
// one frame. Screen points are pixels from the bottom-left corner of the screen, y up.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/InputKey.h"
#include "platform/input/InputPad.h"

namespace hewn {

// What the player used last: the hint and the menus follow it.
enum class InputDevice { Touch, Keys, Pad };

class Input : public EngineSystem {
  public:
    // Stick travel below this reads 0; beyond it the travel is stretched back to 0..1.
    static constexpr float kPadDeadZone = 0.25f;
    // Mouse axes read pixels of motion times this, so a sensitivity of a few degrees per unit
    // turns a view at a comfortable rate.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    static constexpr int kMouseButtons = 3;  // 0 is the primary pointer, 1 right, 2 middle

    // Feeding. Events queue up and take effect at the next beginFrame, in order. A second edge of
    // the same pointer, key or button within one frame waits for the next frame, so a tap that
    // goes down and up between two frames is still seen as a press, then a release.
    void injectPointerDown(Vec2 screen);
    void injectPointerMove(Vec2 screen);
    void injectPointerUp(Vec2 screen);
    void injectKey(Key key, bool down);
    // Button 0 acts on the primary pointer at its current position.
    void injectMouseButton(int button, bool down);
    void injectMouseMotion(Vec2 pixels);
    // Releases everything held (the window lost focus).
    void injectReleaseAll();
    // The gamepad: plugged in or out (out lets go of all it held), a button, an axis in -1..1
    // (triggers 0..1).
    void injectPadConnected(bool connected);
    void injectPadButton(PadButton b, bool down);
    void injectPadAxis(PadAxis a, float value);

    // Reading, as latched at the start of this frame.
    bool pointerPressed() const { return pointer_.pressed; }
    bool pointerHeld() const { return pointer_.held; }
    bool pointerReleased() const { return pointer_.released; }
    Vec2 pointerPosition() const { return pointerPos_; }
    // Where the last press landed: in the frame of a press, the pointer may already have moved
    // on from it (a flick quicker than a frame).
    Vec2 pointerPressPosition() const { return pressPos_; }
    bool keyPressed(Key k) const { return keys_[index(k)].pressed; }
    bool keyHeld(Key k) const { return keys_[index(k)].held; }
    bool keyReleased(Key k) const { return keys_[index(k)].released; }
    bool mouseButtonPressed(int b) const { return button(b).pressed; }
    bool mouseButtonHeld(int b) const { return button(b).held; }
    bool mouseButtonReleased(int b) const { return button(b).released; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    bool padConnected() const { return padConnected_; }
    bool padButtonPressed(PadButton b) const { return padButtons_[padIndex(b)].pressed; }
    bool padButtonHeld(PadButton b) const { return padButtons_[padIndex(b)].held; }
    bool padButtonReleased(PadButton b) const { return padButtons_[padIndex(b)].released; }
    float padAxis(PadAxis a) const { return padAxes_[static_cast<size_t>(a)]; }

    // Where the keys (W A S D, arrows), the pad's left stick and its d-pad ask the player to go,
    // as the on-screen joystick would: x right, y up the screen, length 0..1. Zero when none.
    // While the menus take the arrows, the arrows and the d-pad move their focus instead.
    Vec2 moveIntent() const;
    void setMenusTakeArrows(bool on) { menusTakeArrows_ = on; }
    bool menusTakeArrows() const { return menusTakeArrows_; }
    InputDevice lastDevice() const { return lastDevice_; }
    // Enter, Space or the pad's A; Escape or the pad's B: pressed this frame.
    bool confirmPressed() const;
    bool backPressed() const;
    // A letter, a digit, Space, Enter or Backspace went down this frame: a key that asks for
    // nothing else (not the arrows, Tab, Escape, a modifier or a function key).
    bool plainKeyPressed() const;
    // Takes this frame's press away from later readers (a control already answered it).
    void consumeKey(Key k) { keys_[index(k)].pressed = false; }
    void consumePadButton(PadButton b) { padButtons_[padIndex(b)].pressed = false; }
    void consumeConfirm();
    void consumeBack();

    // "Mouse X" and "Mouse Y" (this frame's motion), and every named axis ("Horizontal",
    // "Vertical"); 0 for a name nothing has set.
    float axis(std::string_view name) const;
    // Code steering (tests, the autoplay bot, input files): from the next frame on this value
    // wins over the on-screen joystick until clearAxis.
    void setAxis(const std::string& name, float value);
    void clearAxis(const std::string& name);
    // The on-screen joystick writes here during the frame's input phase; visible at once.
    void setLiveAxis(const std::string& name, float value);

    void beginFrame(Engine&) override;
    int order() const override { return -100; }

  private:
    struct Button {
        bool held = false, pressed = false, released = false;
        void clearEdges() { pressed = released = false; }
        // False when this frame already saw an edge and the event has to wait.
        bool apply(bool down);
    };
    struct Event {
        enum class Type {
            PointerDown,
            PointerMove,
            PointerUp,
            Key,
            MouseButton,
            Motion,
            Axis,
            ClearAxis,
            ReleaseAll,
            PadConnect,
            PadButton,
            PadAxis
        };
        Type type = Type::PointerMove;
        Vec2 pos;
        int code = 0;  // key or button
        bool down = false;
        std::string axis;
        float value = 0;
    };
    static Event event(Event::Type type, Vec2 pos = {}) {
        Event e;
        e.type = type;
        e.pos = pos;
        return e;
    }
    static size_t index(Key k) { return static_cast<size_t>(k); }
    static size_t padIndex(PadButton b) { return static_cast<size_t>(b); }
    Vec2 keyIntent() const;
    Vec2 padIntent() const;
    void releasePad();
    const Button& button(int b) const;
    void push(Event e) { queue_.push_back(std::move(e)); }
    // False when the event waits for the next frame.
    bool apply(const Event& e);
    void releaseAll();

    std::vector<Event> queue_;
    std::vector<Event> latching_;  // the frame's events while they are applied
    Button pointer_;
    Vec2 pointerPos_;
    Vec2 pressPos_;
    std::array<Button, kKeyCount> keys_{};
    std::array<Button, kMouseButtons> buttons_{};  // [0] unused: the pointer stands in
    Vec2 mouseDelta_;
    bool padConnected_ = false;
    std::array<Button, kPadButtonCount> padButtons_{};
    std::array<float, kPadAxisCount> padAxes_{};
    InputDevice lastDevice_ = InputDevice::Touch;
    bool menusTakeArrows_ = false;
    std::map<std::string, float, std::less<>> codeAxes_;
    std::map<std::string, float, std::less<>> liveAxes_;
};

}  // namespace hewn
