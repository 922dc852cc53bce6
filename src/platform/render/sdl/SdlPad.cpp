// SDL game controllers into the input system's pad, and rumble for heavy pulses.
#include "platform/render/sdl/SdlPad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"

namespace hewn {

namespace {

// Translates SDL's button number into the input system's PadButton. An empty result means handle()
// still claims the event but injects nothing.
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

// Sticks and triggers share this table. attach() also runs every SDL axis number through it, so an
// empty result has to stay harmless there too.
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

// Sint16 reaches one step further down than up: 32767 gives 1.0, but -32768 gives about -1.00003,
// which the max holds at -1. A trigger, which SDL reports from 0 to 32767, comes out as 0 to 1.
float axisValue(Sint16 v) {
    return std::max(-1.0f, static_cast<float>(v) / 32767.0f);
}

// The result is a view into the caller's text, so it lasts only as long as that text does. The
// casts matter because isspace is undefined for a negative char, which bytes of a UTF-8 pad name
// can be.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Compares without regard to letter case. The sizes are compared first because std::equal takes no
// end for b and would read past a shorter one.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of a mapping's "platform:" field; empty when it has none (it maps everywhere).
std::string_view platformOf(std::string_view line) {
    // The leading comma makes this match a whole field name; the 10 below is the length of
    // ",platform:". From "...,platform:Linux,", the cut at the next comma leaves "Linux".
    size_t at = line.find(",platform:");
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + 10);
    return trimmed(rest.substr(0, rest.find(',')));
}

// Why a mapping line ("GUID,name,a:b0,leftx:a0,...") cannot be one; empty when it can. SDL takes
// some broken lines without a word (a GUID that is not one never matches a pad), so the shape is
// checked here first.
std::string mappingFault(std::string_view line) {
    size_t comma = line.find(',');
    // With no comma at all, the whole line is taken as the GUID, so a line of stray text is
    // reported as a bad GUID before the missing name is looked at.
    std::string_view guid = line.substr(0, comma);
    bool hex = guid.size() == 32 && std::all_of(guid.begin(), guid.end(), [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) != 0;
               });
    // SDL also accepts the literal word "xinput" in place of a GUID.
    if (!hex && guid != "xinput")
        return "'" + std::string(guid.substr(0, 40)) + "' is not a pad's GUID (32 hex digits)";
    if (comma == std::string_view::npos) return "no name after the GUID";
    std::string_view rest = line.substr(comma + 1);
    size_t nameEnd = rest.find(',');
    if (trimmed(rest.substr(0, nameEnd)).empty()) return "no name after the GUID";
    if (nameEnd == std::string_view::npos) return "no buttons or axes after the name";
    rest = rest.substr(nameEnd + 1);
    int pairs = 0;
    while (!rest.empty()) {
        size_t end = rest.find(',');
        std::string_view field = trimmed(rest.substr(0, end));
        // Once the last field is taken, the rest becomes empty and the loop ends; adding 1 to npos
        // would wrap to 0 and start over on the same text.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Empty fields are allowed, since mapping lines commonly end in a comma.
        if (field.empty()) continue;
        size_t colon = field.find(':');
        // Both sides of the colon must hold something: "a:b0" has its colon at 1 of 4 characters
        // and passes, while "a:" fails because 1 + 1 equals its size, and ":b0" because the colon
        // is at 0.
        if (colon == 0 || colon == std::string_view::npos || colon + 1 == field.size())
            return "'" + std::string(field.substr(0, 40)) + "' is not a name:value pair";
        ++pairs;
    }
    return pairs > 0 ? "" : "no buttons or axes after the name";
}

}  // namespace

SdlPad::~SdlPad() {
    // Dropping the only lasting owner first makes the rumble sink's weak pointer expire, so a
    // pulse arriving later finds no pad. The controller is then closed before its subsystem is
    // shut down.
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
    // Set only after a successful start, so the destructor's quit is paired with exactly one init.
    started_ = true;
    if (const char* env = SDL_getenv("SDL_GAMECONTROLLERCONFIG")) {
        // SDL has taken these lines already; the ones it could make nothing of are named here.
        std::string_view rest(env);
        // n advances on blank lines as well, so the number in the warning is the line's place in
        // the variable.
        for (int n = 1; !rest.empty(); ++n) {
            size_t end = rest.find('\n');
            std::string_view line = trimmed(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            std::string why = line.empty() ? "" : mappingFault(line);
            if (!why.empty())
                engine_.log().warning("SDL_GAMECONTROLLERCONFIG line " + std::to_string(n) +
                                      ": gamepad mapping skipped: " + why);
        }
    }
    std::filesystem::path dir = assets.lexically_normal();
    if (!dir.has_filename()) dir = dir.parent_path();  // "assets/" is the folder "assets"
    // Looks inside the assets folder, then beside it: "game/assets" gives
    // "game/assets/gamecontrollerdb.txt" and "game/gamecontrollerdb.txt". Both are read when
    // present, and a later line for the same pad updates the earlier one.
    for (const auto& db :
         {dir / "gamecontrollerdb.txt", dir.parent_path() / "gamecontrollerdb.txt"}) {
        // With an error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(db, ec)) addMappings(db);
    }
    if (Haptics* h = engine_.system<Haptics>())
        h->setRumbleSink(
            [self = std::weak_ptr<SdlPad*>(self_)](HapticKind kind, const Haptics::Pulse& p) {
                // The sink stays with Haptics after this call, so it checks that the SdlPad still
                // exists before following the raw pointer.
                auto pad = self.lock();
                if (pad && kind == HapticKind::Heavy) (*pad)->rumble(p.strength, p.milliseconds);
            });
    // Pads plugged in before the start that SDL could map by itself arrive as added events; one
    // that only a file maps is a game controller only now.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i)) attach(i);
}

void SdlPad::addMappings(const std::filesystem::path& file) {
    // Binary mode leaves a carriage return at the end of lines written with CRLF; trimmed() takes
    // it off.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine_.log().warning(file.string() + ": gamepad mappings not read: cannot open the file");
        return;
    }
    constexpr int kMostReported = 5;  // a file that is not a mapping file at all says so briefly
    const char* platform = SDL_GetPlatform();
    int bad = 0, n = 0;
    for (std::string text; std::getline(in, text);) {
        ++n;
        // This view points into text, so it is good only until the next getline.
        std::string_view line = trimmed(text);
        if (n == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // a UTF-8 mark
        if (line.empty() || line.front() == '#') continue;
        // The platform is checked before the shape, so a broken line meant for another system is
        // passed over without a warning.
        std::string_view on = platformOf(line);
        if (!on.empty() && !sameText(on, platform)) continue;  // another system's pad
        std::string why = mappingFault(line);
        // The view is copied because SDL needs a null-terminated string. A result of 0 means an
        // existing mapping was updated, so only negative values are failures.
        if (why.empty() && SDL_GameControllerAddMapping(std::string(line).c_str()) < 0)
            why = SDL_GetError();
        if (why.empty()) continue;
        // Counting goes on past the limit for the closing summary: 7 bad lines give 5 warnings and
        // then "2 more".
        if (++bad <= kMostReported)
            engine_.log().warning(file.string() + ":" + std::to_string(n) +
                                  ": gamepad mapping skipped: " + why);
    }
    if (bad > kMostReported)
        engine_.log().warning(file.string() + ": " + std::to_string(bad - kMostReported) +
                              " more gamepad mappings skipped");
}

// A true result makes the window's own handler stop there, so controller events return true even
// when another pad sent them or there is no Input to feed.
bool SdlPad::handle(const SDL_Event& ev) {
    Input* input = engine_.system<Input>();
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event, which is a device index, as attach() expects; for a removed one
            // it is the instance id that detach() compares. The check keeps the current pad when
            // another arrives, and avoids opening one that open() has already attached.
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
            if (auto a = axisOf(ev.caxis.axis)) input->injectPadAxis(*a, axisValue(ev.caxis.value));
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
    // Device indexes shift as pads come and go, so later events are matched by the instance id,
    // which stays the same while the pad is connected.
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    const char* name = SDL_GameControllerName(pad);
    engine_.log().info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
    Input* input = engine_.system<Input>();
    // Without an Input the pad still stays open and can rumble.
    if (!input) return;
    input->injectPadConnected(true);
    // A stick already held when the pad comes in steers at once: SDL only reports it moving.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        Sint16 v = SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a));
        std::optional<PadAxis> axis = axisOf(static_cast<Uint8>(a));
        if (axis && v != 0) input->injectPadAxis(*axis, axisValue(v));
    }
}

void SdlPad::detach(SDL_JoystickID id) {
    // The removal of a pad other than the one being read changes nothing.
    if (!pad_ || id != padId_) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    // SDL's instance ids are never negative, so no button or axis event matches while no pad is
    // open.
    padId_ = -1;
    engine_.log().info("gamepad disconnected");
    // The disconnect is announced before the search below, so that a replacement's connect from
    // attach() comes last and stands.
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
    // Clamping before the cast keeps an out-of-range strength from wrapping in 16 bits. A strength
    // of 0.5 gives 32767.5, rounded to 32768, and both motors get the same level.
    auto level = static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f));
    // A pad without motors answers -1: nothing to feel, nothing to report.
    SDL_GameControllerRumble(pad_, level, level, static_cast<Uint32>(milliseconds));
}

}  // namespace hewn
