// The browser's gamepads into the input system's pad, rumble for heavy pulses, and the phone's
// own vibration for every pulse when no pad plays.
#include "platform/render/web/WebPad.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"

namespace hewn {

namespace {

// The Gamepad API's standard mapping, button by button (6 and 7 are the triggers' axes).
std::optional<PadButton> standardButton(int i) {
    // The position is the browser's button number and the value is the PadButton to send, so the
    // order must not change: 9 gives Start, 12 gives DpUp. Entries of -1 send no button.
    static constexpr std::array<int, 17> kMap{static_cast<int>(PadButton::A),
                                              static_cast<int>(PadButton::B),
                                              static_cast<int>(PadButton::X),
                                              static_cast<int>(PadButton::Y),
                                              static_cast<int>(PadButton::LeftShoulder),
                                              static_cast<int>(PadButton::RightShoulder),
                                              -1,
                                              -1,
                                              static_cast<int>(PadButton::Back),
                                              static_cast<int>(PadButton::Start),
                                              static_cast<int>(PadButton::LeftStick),
                                              static_cast<int>(PadButton::RightStick),
                                              static_cast<int>(PadButton::DpUp),
                                              static_cast<int>(PadButton::DpDown),
                                              static_cast<int>(PadButton::DpLeft),
                                              static_cast<int>(PadButton::DpRight),
                                              static_cast<int>(PadButton::Guide)};
    // The range test has to come first, as it guards the array access that follows it. Button 6
    // passes it, finds -1 and yields nothing, so poll() sends no button event for a trigger.
    if (i < 0 || i >= static_cast<int>(kMap.size()) || kMap[static_cast<size_t>(i)] < 0)
        return std::nullopt;
    return static_cast<PadButton>(kMap[static_cast<size_t>(i)]);
}

// Read with the same index as the browser's axis list in poll(), so it needs kAxes entries in that
// order.
constexpr std::array<PadAxis, 4> kStandardAxes{PadAxis::LeftX, PadAxis::LeftY, PadAxis::RightX,
                                               PadAxis::RightY};

}  // namespace

// The sink holds a weak pointer to self_, a shared box around this object's address. Once the
// WebPad is destroyed the box is gone, lock() fails and a late pulse does nothing.
void WebPad::open() {
    Haptics* h = engine_.system<Haptics>();
    if (!h) return;
    h->setRumbleSink(
        [self = std::weak_ptr<WebPad*>(self_)](HapticKind kind, const Haptics::Pulse& p) {
            auto pad = self.lock();
            if (!pad) return;
            // The index is read at each pulse, so the sink follows pads that come and go after
            // this call. Without a pad the kind is not looked at, and only the duration is passed
            // on.
            if ((*pad)->index_ < 0) {
                // No pad in play: the phone itself buzzes, where the browser lets a page.
                EM_ASM(
                    {
                        if (navigator.vibrate) try {
                                navigator.vibrate($0);
                            } catch (e) {
                            }
                    },
                    p.milliseconds);
                return;
            }
            if (kind != HapticKind::Heavy) return;
            // A pad or browser without motors has no actuator: nothing to feel, nothing to report.
            EM_ASM(
                {
                    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
                    var pad = pads[$0];
                    if (pad && pad.vibrationActuator && pad.vibrationActuator.playEffect)
                        pad.vibrationActuator
                            .playEffect("dual-rumble",
                                        {duration : $1, strongMagnitude : $2, weakMagnitude : $2})
                            .catch(function(){});
                },
                static_cast<int>((*pad)->index_), p.milliseconds, p.strength);
        });
}

// Clearing the remembered state makes the next pad compare against rest, so a button already held
// on it is sent as a press.
void WebPad::lose() {
    index_ = -1;
    held_ = {};
    axes_ = {};
    triggers_ = {};
    if (Input* in = engine_.system<Input>()) in->injectPadConnected(false);
}

// Sends only differences between the browser's snapshot and what was last sent, after settling
// which pad is in use.
void WebPad::poll() {
    Input* in = engine_.system<Input>();
    // The status calls below read the snapshot taken here. If sampling fails, the remembered state
    // stays as it was.
    if (!in || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    EmscriptenGamepadEvent pad{};
    // A vanished pad is dropped before the search, so another can take over in the same frame.
    if (index_ >= 0 && (emscripten_get_gamepad_status(static_cast<int>(index_), &pad) !=
                            EMSCRIPTEN_RESULT_SUCCESS ||
                        !pad.connected))
        lose();
    if (index_ < 0) {
        // The first pad plugged in plays; one the browser cannot map is left alone.
        for (int i = 0, n = emscripten_get_num_gamepads(); i < n && index_ < 0; ++i)
            if (emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS &&
                pad.connected && std::string_view(pad.mapping) == "standard") {
                // Setting the index ends the loop, which leaves this gamepad's state in pad for
                // the code below.
                index_ = i;
                in->injectPadConnected(true);
            }
        // Without this return, pad could hold the state of a gamepad that was passed over.
        if (index_ < 0) return;
    }
    for (int i = 0; i < kButtons && i < pad.numButtons; ++i) {
        bool down = pad.digitalButton[i] != 0;
        if (down == held_[static_cast<size_t>(i)]) continue;
        // Updated for the triggers' buttons too, though they send nothing here.
        held_[static_cast<size_t>(i)] = down;
        if (auto b = standardButton(i)) in->injectPadButton(*b, down);
    }
    for (int i = 0; i < kAxes && i < pad.numAxes; ++i) {
        auto v = static_cast<float>(pad.axis[i]);
        // The comparison is with the last value sent, not the last frame's, so slow drift still
        // gets through: from 0, readings of 0.0004 and 0.0008 are skipped and 0.0012 is sent.
        if (std::fabs(v - axes_[static_cast<size_t>(i)]) < 1e-3f) continue;
        axes_[static_cast<size_t>(i)] = v;
        in->injectPadAxis(kStandardAxes[static_cast<size_t>(i)], v);
    }
    // Triggers arrive as analog buttons 6 and 7. A pad reporting 7 buttons has only the left one
    // read.
    for (int t = 0; t < 2 && 6 + t < pad.numButtons; ++t) {
        auto v = static_cast<float>(pad.analogButton[6 + t]);
        if (std::fabs(v - triggers_[static_cast<size_t>(t)]) < 1e-3f) continue;
        triggers_[static_cast<size_t>(t)] = v;
        in->injectPadAxis(t == 0 ? PadAxis::LeftTrigger : PadAxis::RightTrigger, v);
    }
}

}  // namespace hewn
