// Input events queued by the window, input files and code, latched once per frame.
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/InputSetup.h"

namespace hewn {
namespace {

// Injected events and setAxis calls only join queue_; setLiveAxis alone writes straight to the
// state. beginFrame clears the last frame's edges and runs the queue through apply, which updates
// the buttons, positions and axes that the readers see. A Button takes one edge a frame, so an
// event that comes too soon returns to the queue, and later events of its device wait behind it.
// The device numbers here tell those devices apart. keyIntent and padIntent turn the latched state
// into a direction, and the keys win.
constexpr int kPointerDevice = 0;
// Adding 1 keeps key 0 apart from the pointer's 0. The ranges stay separate as long as key codes
// are below 999, since mouse buttons start at 1000.
int keyDevice(int key) {
    return 1 + key;
}
int buttonDevice(int b) {
    return 1000 + b;
}
int padDevice(int b) {
    return 2000 + b;
}

bool isMoveKey(Key k) {
    switch (k) {
        case Key::W:
        case Key::A:
        case Key::S:
        case Key::D:
        case Key::Up:
        case Key::Down:
        case Key::Left:
        case Key::Right:
            return true;
        default:
            return false;
    }
}

// One axis from a pair of opposite keys or buttons.
float pair(bool minus, bool plus) {
    // Opposite keys held together cancel to 0.
    return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

// Eight directions at full length: a diagonal is no faster than a straight line.
Vec2 unit(Vec2 v) {
    // W and D together give (1, 1) with length 1.41, scaled to about (0.71, 0.71). Vectors of
    // length 1 or less, zero included, pass unchanged, so nothing is divided by zero.
    float m = v.length();
    return m > 1 ? v * (1 / m) : v;
}

}  // namespace

// Down, up, down within one frame spreads over three: pressed in the first, released in the
// second, pressed again in the third. The edge test comes first, so after an edge even a repeat
// waits.
bool Input::Button::apply(bool down) {
    if (pressed || released) return false;
    if (down == held) return true;  // a repeat: nothing changes
    held = down;
    (down ? pressed : released) = true;
    return true;
}

// Button 0 reads the pointer's state. A number out of range reads a button that is never down
// instead of indexing past the array.
const Input::Button& Input::button(int b) const {
    static const Button none;
    if (b == 0) return pointer_;
    return b > 0 && b < kMouseButtons ? buttons_[static_cast<size_t>(b)] : none;
}

void Input::injectPointerDown(Vec2 screen) {
    push(event(Event::Type::PointerDown, screen));
}
void Input::injectPointerMove(Vec2 screen) {
    push(event(Event::Type::PointerMove, screen));
}
void Input::injectPointerUp(Vec2 screen) {
    push(event(Event::Type::PointerUp, screen));
}
void Input::injectKey(Key key, bool down) {
    // apply uses the code as an index into keys_ without checking it again, so a value that is no
    // key has to stop here.
    if (key == Key::Count) return;
    Event e = event(Event::Type::Key);
    e.code = static_cast<int>(key);
    e.down = down;
    push(std::move(e));
}
void Input::injectMouseButton(int b, bool down) {
    if (b < 0 || b >= kMouseButtons) return;
    Event e = event(Event::Type::MouseButton);
    e.code = b;
    e.down = down;
    push(std::move(e));
}
void Input::injectMouseMotion(Vec2 pixels) {
    push(event(Event::Type::Motion, pixels));
}
void Input::injectReleaseAll() {
    push(event(Event::Type::ReleaseAll));
}
void Input::injectPadConnected(bool connected) {
    Event e = event(Event::Type::PadConnect);
    e.down = connected;
    push(std::move(e));
}
void Input::injectPadButton(PadButton b, bool down) {
    if (b == PadButton::Count) return;
    Event e = event(Event::Type::PadButton);
    e.code = static_cast<int>(b);
    e.down = down;
    push(std::move(e));
}
void Input::injectPadAxis(PadAxis a, float value) {
    // A NaN would pass through the clamp unchanged and then sit in padAxes_, so only finite values
    // are queued.
    if (a == PadAxis::Count || !std::isfinite(value)) return;
    Event e = event(Event::Type::PadAxis);
    e.code = static_cast<int>(a);
    e.value = std::clamp(value, -1.0f, 1.0f);
    push(std::move(e));
}

Vec2 Input::keyIntent() const {
    const bool arrows = !menusTakeArrows_;
    // W A S D steer at all times; the arrows join them only while the menus leave them free.
    auto held = [this, arrows](Key a, Key b) { return keyHeld(a) || (arrows && keyHeld(b)); };
    return unit({pair(held(Key::A, Key::Left), held(Key::D, Key::Right)),
                 pair(held(Key::S, Key::Down), held(Key::W, Key::Up))});
}

Vec2 Input::padIntent() const {
    if (!padConnected_) return {};
    Vec2 dpad =
        menusTakeArrows_
            ? Vec2{}
            : Vec2{pair(padButtonHeld(PadButton::DpLeft), padButtonHeld(PadButton::DpRight)),
                   pair(padButtonHeld(PadButton::DpDown), padButtonHeld(PadButton::DpUp))};
    // A d-pad direction overrides the stick; the two are not added.
    if (dpad.length() > 0) return unit(dpad);
    // The pad's y grows downwards, the screen's upwards.
    Vec2 stick{padAxis(PadAxis::LeftX), -padAxis(PadAxis::LeftY)};
    float m = stick.length();
    if (m <= kPadDeadZone) return {};
    // Travel starts from 0 at the edge of the dead zone, so there is no jump: a stick at 0.625
    // gives (0.625 - 0.25) / 0.75 = 0.5. A corner reading longer than 1 is capped at 1. The early
    // return above also keeps m from being zero in the division.
    float stretched = std::min((m - kPadDeadZone) / (1 - kPadDeadZone), 1.0f);
    return stick * (stretched / m);
}

Vec2 Input::moveIntent() const {
    Vec2 k = keyIntent();
    // Keys that cancel each other count as no keys, and the pad is read instead.
    return k.length() > 0 ? k : padIntent();
}

bool Input::confirmPressed() const {
    return keyPressed(Key::Return) || keyPressed(Key::Space) || padButtonPressed(PadButton::A);
}
bool Input::backPressed() const {
    return keyPressed(Key::Escape) || padButtonPressed(PadButton::B);
}
bool Input::plainKeyPressed() const {
    // This walks the enum from A to Backspace, so it depends on the order of Key: a key added
    // between the two counts as plain unless it is excluded here.
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Backspace); ++k)
        if (k != static_cast<int>(Key::Escape) && k != static_cast<int>(Key::Tab) &&
            keyPressed(static_cast<Key>(k)))
            return true;
    return false;
}
void Input::consumeConfirm() {
    consumeKey(Key::Return);
    consumeKey(Key::Space);
    consumePadButton(PadButton::A);
}
void Input::consumeBack() {
    consumeKey(Key::Escape);
    consumePadButton(PadButton::B);
}

// Sets the edges directly, because apply ignores pad buttons once the pad is marked as gone. A
// button pressed earlier in the same latch then shows both pressed and released this frame.
void Input::releasePad() {
    for (auto& b : padButtons_)
        if (b.held) {
            b.held = false;
            b.released = true;
        }
    padAxes_.fill(0);
}

void Input::setAxis(const std::string& name, float value) {
    Event e = event(Event::Type::Axis);
    e.axis = name;
    e.value = value;
    push(std::move(e));
}
void Input::clearAxis(const std::string& name) {
    Event e = event(Event::Type::ClearAxis);
    e.axis = name;
    push(std::move(e));
}
void Input::setLiveAxis(const std::string& name, float value) {
    liveAxes_[name] = value;
}

float Input::axis(std::string_view name) const {
    // The mouse names are answered first, so a value set under them by setAxis or setLiveAxis is
    // never read. A motion of 30 pixels reads as 3.
    if (name == "Mouse X") return mouseDelta_.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisPerPixel;
    if (auto it = codeAxes_.find(name); it != codeAxes_.end()) return it->second;
    if (auto it = liveAxes_.find(name); it != liveAxes_.end()) return it->second;
    return 0;
}

// A false return leaves the state untouched, so the whole event can be applied again next frame.
bool Input::apply(const Event& e) {
    switch (e.type) {
        case Event::Type::PointerDown:
            // Tested before the positions are written, or a press that has to wait would already
            // move the pointer.
            if (pointer_.pressed || pointer_.released) return false;
            pointerPos_ = pressPos_ = e.pos;
            lastDevice_ = InputDevice::Touch;
            return pointer_.apply(true);
        case Event::Type::PointerMove:
            pointerPos_ = e.pos;
            return true;
        case Event::Type::PointerUp:
            if (pointer_.pressed || pointer_.released) return false;
            pointerPos_ = e.pos;
            return pointer_.apply(false);
        case Event::Type::Key:
            if (!keys_[static_cast<size_t>(e.code)].apply(e.down)) return false;
            // A shortcut held with the mouse (F11, the developer keys) leaves the finger's hint.
            if (e.down && (isMoveKey(static_cast<Key>(e.code)) || !pointer_.held))
                lastDevice_ = InputDevice::Keys;
            return true;
        case Event::Type::MouseButton:
            if (e.code == 0) return pointer_.apply(e.down);
            return buttons_[static_cast<size_t>(e.code)].apply(e.down);
        case Event::Type::Motion:
            // Several motions can arrive in one frame, so they add up from the zero set by
            // beginFrame.
            mouseDelta_ = mouseDelta_ + e.pos;
            return true;
        case Event::Type::Axis:
            codeAxes_[e.axis] = e.value;
            return true;
        case Event::Type::ClearAxis:
            codeAxes_.erase(e.axis);
            return true;
        case Event::Type::ReleaseAll:
            return true;  // handled by the caller
        case Event::Type::PadConnect:
            if (!e.down) releasePad();
            padConnected_ = e.down;
            return true;
        case Event::Type::PadButton:
            // True drops the event; false would put it back in the queue.
            if (!padConnected_) return true;  // a pad that is gone presses nothing
            if (!padButtons_[static_cast<size_t>(e.code)].apply(e.down)) return false;
            if (e.down) lastDevice_ = InputDevice::Pad;
            return true;
        case Event::Type::PadAxis:
            if (!padConnected_) return true;
            padAxes_[static_cast<size_t>(e.code)] = e.value;
            // A stick resting slightly off centre must not take over as the last device used,
            // though its value is still stored.
            if (std::fabs(e.value) > kPadDeadZone) lastDevice_ = InputDevice::Pad;
            return true;
    }
    return true;
}

void Input::beginFrame(Engine&) {
    // The edges go first, since a Button refuses events while one stands.
    pointer_.clearEdges();
    for (auto& k : keys_) k.clearEdges();
    for (auto& b : buttons_) b.clearEdges();
    for (auto& b : padButtons_) b.clearEdges();
    mouseDelta_ = {};

    std::vector<Event> waiting;
    std::set<int> blocked;  // devices whose later events wait, to keep their order
    auto deviceOf = [](const Event& e) {
        switch (e.type) {
            case Event::Type::PointerDown:
            // Moves share the pointer's device, so a move made after a waiting release cannot
            // shift the position before that release is applied.
            case Event::Type::PointerMove:
            case Event::Type::PointerUp:
                return kPointerDevice;
            case Event::Type::Key:
                return keyDevice(e.code);
            case Event::Type::MouseButton:
                return e.code == 0 ? kPointerDevice : buttonDevice(e.code);
            case Event::Type::PadButton:
                return padDevice(e.code);
            default:
                // Motion, axes and pad connection carry no edge: they never wait and may overtake
                // button events that do.
                return -1;
        }
    };
    auto release = [&](int device, Button& b, Event e) {
        if (!b.held) return;
        if (blocked.count(device) || !b.apply(false)) {
            blocked.insert(device);
            waiting.push_back(std::move(e));
        }
    };
    // The two lists trade places, so that both keep their room from frame to frame.
    std::vector<Event>& events = latching_;
    events.clear();
    events.swap(queue_);
    for (Event& e : events) {
        if (e.type == Event::Type::ReleaseAll) {
            release(kPointerDevice, pointer_, event(Event::Type::PointerUp, pointerPos_));
            for (int k = 0; k < kKeyCount; ++k) {
                Event up = event(Event::Type::Key);
                up.code = k;
                release(keyDevice(k), keys_[static_cast<size_t>(k)], std::move(up));
            }
            // Starts at 1, because button 0 is the pointer, already dealt with above.
            for (int b = 1; b < kMouseButtons; ++b) {
                Event up = event(Event::Type::MouseButton);
                up.code = b;
                release(buttonDevice(b), buttons_[static_cast<size_t>(b)], std::move(up));
            }
            for (int b = 0; b < kPadButtonCount; ++b) {
                Event up = event(Event::Type::PadButton);
                up.code = b;
                release(padDevice(b), padButtons_[static_cast<size_t>(b)], std::move(up));
            }
            // A stick held while the window was away sends nothing more once it is back.
            padAxes_.fill(0);
            continue;
        }
        int device = deviceOf(e);
        if (device >= 0 && blocked.count(device)) {
            waiting.push_back(std::move(e));
            continue;
        }
        // With down, move and up queued together, the down and the move apply now; the up fails
        // here and opens the next frame's queue.
        if (!apply(e)) {
            blocked.insert(device);
            waiting.push_back(std::move(e));
        }
    }
    events.clear();
    if (waiting.empty()) return;
    // Anything injected while latching (none today) stays behind the waiting events.
    waiting.insert(waiting.end(), std::make_move_iterator(queue_.begin()),
                   std::make_move_iterator(queue_.end()));
    queue_ = std::move(waiting);
}

// A repeated call returns the Input already in the engine, with its queue and held state intact.
Input& addInput(Engine& engine) {
    if (Input* existing = engine.system<Input>()) return *existing;
    return EngineHost(engine).addSystem(std::make_unique<Input>());
}

}  // namespace hewn
