// SDL game controllers into the input system's pad, and rumble for heavy pulses.
#include "platform/render/sdl/SdlPad.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"

namespace hewn {

namespace {

std::optional<PadButton> buttonOf(Uint8 b) {
    switch (static_cast<SDL_GameControllerButton>(b)) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpRight;
        default:
            return std::nullopt;  // paddles and the like: named, but nothing reads them
    }
}

std::optional<PadAxis> axisOf(Uint8 a) {
    switch (static_cast<SDL_GameControllerAxis>(a)) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

}  // namespace

SdlPad::~SdlPad() {
    self_.reset();
    if (pad_) SDL_GameControllerClose(pad_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlPad::open(const std::filesystem::path& assets) {
    // SDL reads SDL_GAMECONTROLLERCONFIG itself as the layer starts.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        engine_.log().info(std::string("no gamepads: ") + SDL_GetError());
        return;
    }
    started_ = true;
    for (const auto& db :
         {assets / "gamecontrollerdb.txt", assets.parent_path() / "gamecontrollerdb.txt"}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(db, ec)) continue;
        if (SDL_GameControllerAddMappingsFromFile(db.string().c_str()) < 0)
            engine_.log().warning(db.string() + ": gamepad mappings not read: " + SDL_GetError());
    }
    if (Haptics* h = engine_.system<Haptics>())
        h->setRumbleSink(
            [self = std::weak_ptr<SdlPad*>(self_)](HapticKind kind, const Haptics::Pulse& p) {
                auto pad = self.lock();
                if (pad && kind == HapticKind::Heavy) (*pad)->rumble(p.strength, p.milliseconds);
            });
    // Pads plugged in before the start arrive as added events too.
}

bool SdlPad::handle(const SDL_Event& ev) {
    Input* input = engine_.system<Input>();
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad_) attach(ev.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            detach(ev.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (ev.cbutton.which != padId_ || !input) return true;
            if (auto b = buttonOf(ev.cbutton.button))
                input->injectPadButton(*b, ev.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (ev.caxis.which != padId_ || !input) return true;
            if (auto a = axisOf(ev.caxis.axis))
                input->injectPadAxis(
                    *a, std::max(-1.0f, static_cast<float>(ev.caxis.value) / 32767.0f));
            return true;
        default:
            return false;
    }
}

void SdlPad::attach(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        engine_.log().warning(std::string("gamepad not opened: ") + SDL_GetError());
        return;
    }
    pad_ = pad;
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    const char* name = SDL_GameControllerName(pad);
    engine_.log().info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
    if (Input* input = engine_.system<Input>()) input->injectPadConnected(true);
}

void SdlPad::detach(SDL_JoystickID id) {
    if (!pad_ || id != padId_) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    engine_.log().info("gamepad disconnected");
    if (Input* input = engine_.system<Input>()) input->injectPadConnected(false);
    // Another pad still plugged in takes over.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) {
            attach(i);
            break;
        }
}

void SdlPad::rumble(float strength, int milliseconds) {
    if (!pad_) return;
    auto level = static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f));
    // A pad without motors answers -1: nothing to feel, nothing to report.
    SDL_GameControllerRumble(pad_, level, level, static_cast<Uint32>(milliseconds));
}

}  // namespace hewn
