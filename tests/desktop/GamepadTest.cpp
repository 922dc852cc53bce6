// The window's gamepads on the shipped game, through SDL's own game-controller layer: virtual
// pads plugged in and out mid-game buy a card, press the settings and steer the player, a second
// pad takes over from one pulled out, heavy pulses rumble the pad until the Vibration switch is
// off, and mappings come from SDL_GAMECONTROLLERCONFIG or a gamecontrollerdb.txt beside the
// assets (a bad line in either is named, not fatal).
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/content/Prefs.h"
#include "platform/input/Input.h"
#include "support/EnvFor.h"
#include "support/WindowGame.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Motors of a virtual pad: how often they were asked to turn.
struct Motors {
    int pulses = 0;
};

int SDLCALL onRumble(void* motors, Uint16 low, Uint16 high) {
    if (low > 0 || high > 0) ++static_cast<Motors*>(motors)->pulses;
    return 0;
}

// A pad SDL knows how to read by itself, or a plain joystick only a mapping makes into one.
SDL_VirtualJoystickDesc padDesc(Motors* motors) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Test pad";
    d.userdata = motors;
    d.Rumble = onRumble;
    return d;
}
SDL_VirtualJoystickDesc stickDesc(Uint16 product) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 4;
    d.vendor_id = 0x1234;
    d.product_id = product;
    d.name = "Odd stick";
    return d;
}

// SDL's GUID for a virtual joystick, found by plugging it in for a moment.
std::string guidOf(const SDL_VirtualJoystickDesc& desc) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return {};
    int index = SDL_JoystickAttachVirtualEx(&desc);
    char text[33] = {};
    if (index >= 0) SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return text;
}

// A virtual joystick plugged in, held open so that the test can move its sticks and buttons.
class Plugged {
  public:
    explicit Plugged(const SDL_VirtualJoystickDesc& desc) {
        int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        id_ = joystick_ ? SDL_JoystickInstanceID(joystick_) : -1;
    }
    ~Plugged() { pull(); }
    Plugged(const Plugged&) = delete;
    Plugged& operator=(const Plugged&) = delete;
    bool ok() const { return joystick_ != nullptr; }
    void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void pull() {
        if (!joystick_) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }

  private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

void tap(WindowGame& g, Plugged& pad, int button) {
    pad.button(button, true);
    g.frames(2);
    pad.button(button, false);
    g.frames(2);
}

TEST(Gamepad, PluggedInMidGameItSteersPressesRumblesAndComesBack) {
    Offscreen offscreen;
    GameSetup setup;
    setup.prefs = {{"price", 1000}};  // coins for a card
    WindowGame g({}, setup);
    if (!g.open()) GTEST_SKIP() << "no offscreen window here";
    for (int i = 0; i < 600 && !g.game().manager().acceptsStartTap(); ++i) g.frames(1);
    ASSERT_FALSE(g.input().padConnected());

    Motors motors;
    auto pad = std::make_unique<Plugged>(padDesc(&motors));
    ASSERT_TRUE(pad->ok()) << SDL_GetError();
    g.frames(2);
    EXPECT_TRUE(g.input().padConnected()) << "a pad plugged in mid-game is picked up";
    EXPECT_TRUE(g.logged("gamepad connected: Test pad"));

    g.game().haptics().heavy();
    EXPECT_EQ(motors.pulses, 1) << "a heavy pulse rumbles the pad";
    g.game().haptics().medium();
    EXPECT_EQ(motors.pulses, 1) << "only heavy pulses rumble";

    // The d-pad down to the income card, A buys it; up to the gear, A opens the settings on
    // their first switch; down twice to Vibration, A turns it off; B closes the panel.
    tap(g, *pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(g.focused(), "Canvas/Cards/Income");
    EXPECT_EQ(g.hint(), "PUSH THE STICK TO MOVE") << "the hint names the pad once it is used";
    tap(g, *pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(g.game()->prefs().getInt("pricelevel"), 1) << "A bought the income card";
    tap(g, *pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(g.focused(), "Canvas/Settings");
    tap(g, *pad, SDL_CONTROLLER_BUTTON_A);
    g.frames(20);
    ASSERT_TRUE(g.shown("Canvas/SettingsPanel"));
    tap(g, *pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    tap(g, *pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(g.focused(), "Canvas/SettingsPanel/Vibration");
    tap(g, *pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(g.game().haptics().enabled());
    g.game().haptics().heavy();
    EXPECT_EQ(motors.pulses, 1) << "with Vibration off the pad stays still";
    tap(g, *pad, SDL_CONTROLLER_BUTTON_B);
    g.frames(20);
    EXPECT_FALSE(g.shown("Canvas/SettingsPanel"));

    // The stick up starts the match and walks the player; pulled out, the player stops.
    const Vec3 start = g.playerAt();
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    g.frames(60);
    EXPECT_TRUE(g.game().manager().started());
    const Vec3 walked = g.playerAt();
    EXPECT_GT(distance(start, walked), 3.0f) << "the stick walked the player";
    pad->pull();
    g.frames(10);
    EXPECT_FALSE(g.input().padConnected());
    EXPECT_TRUE(g.logged("gamepad disconnected"));
    const Vec3 stopped = g.playerAt();
    g.frames(30);
    EXPECT_LT(distance(stopped, g.playerAt()), 0.05f) << "a pad pulled out lets go of its stick";

    // Plugged in again: it steers again.
    pad = std::make_unique<Plugged>(padDesc(&motors));
    g.frames(2);
    EXPECT_TRUE(g.input().padConnected());
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    g.frames(48);
    EXPECT_GT(distance(stopped, g.playerAt()), 2.0f) << "the pad plugged in again steers";
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    g.frames(10);

    // A second pad, its stick held down the screen, waits while the first plays; the first
    // pulled out, it takes over and steers at once.
    Plugged spare(padDesc(&motors));
    spare.axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    g.frames(30);
    const Vec3 waited = g.playerAt();
    g.frames(30);
    EXPECT_LT(distance(waited, g.playerAt()), 0.05f) << "only the first pad plugged in plays";
    pad->pull();
    g.frames(40);
    EXPECT_TRUE(g.input().padConnected()) << "the pad still plugged in took over";
    EXPECT_GT(distance(waited, g.playerAt()), 2.0f) << "its held stick steers at once";
}

TEST(Gamepad, MappingsFromTheEnvironmentAndAFileBesideTheAssets) {
    Offscreen offscreen;
    const SDL_VirtualJoystickDesc envStick = stickDesc(0x0001), fileStick = stickDesc(0x0002),
                                  unknown = stickDesc(0x0003);
    const std::string envGuid = guidOf(envStick), fileGuid = guidOf(fileStick);
    ASSERT_EQ(envGuid.size(), 32u) << SDL_GetError();
    auto mapping = [](const std::string& guid, const char* name) {
        return guid + "," + name + ",a:b0,b:b1,leftx:a0,lefty:a1,platform:" + SDL_GetPlatform();
    };
    struct Case {
        const char* what;
        std::string env;   // SDL_GAMECONTROLLERCONFIG, none when empty
        std::string file;  // gamecontrollerdb.txt beside the assets, none when empty
        const SDL_VirtualJoystickDesc* stick;
        bool before;          // plugged in before the window opens
        const char* name;     // the mapping's name, or null: not a pad
        const char* warning;  // a log line that must be there
    };
    const std::string otherPlatform = fileGuid + ",Elsewhere,a:b3,platform:Other OS";
    const Case cases[] = {
        {"the environment's mapping after a bad line, plugged in mid-game",
         "nonsense\n" + mapping(envGuid, "Env pad"), "", &envStick, false, "Env pad",
         "SDL_GAMECONTROLLERCONFIG line 1: gamepad mapping skipped"},
        {"the file's mapping, plugged in before the start", "",
         "\xEF\xBB\xBF" + mapping(fileGuid, "File pad") + "\r\n# pads\r\n" + otherPlatform + "\r\n",
         &fileStick, true, "File pad", nullptr},
        {"a bad line in the file", "", "not a mapping\n" + mapping(fileGuid, "File pad") + "\n",
         &fileStick, false, "File pad", "gamecontrollerdb.txt:1: gamepad mapping skipped"},
        {"a joystick nothing maps", "", mapping(fileGuid, "File pad"), &unknown, false, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvFor config("SDL_GAMECONTROLLERCONFIG", c.env.empty() ? nullptr : c.env.c_str());
        // Plugging in before the window opens needs the joystick layer up already.
        const bool held = c.before && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        std::optional<Plugged> early;
        if (held) early.emplace(*c.stick);
        {
            WindowGame g(c.file);
            if (!g.open()) GTEST_SKIP() << "no offscreen window here";
            std::optional<Plugged> late;
            if (!c.before) late.emplace(*c.stick);
            Plugged& stick = early ? *early : *late;
            ASSERT_TRUE(stick.ok()) << SDL_GetError();
            stick.axis(1, -32768);  // held as it comes in
            g.frames(2);
            stick.button(0, true);
            g.frames(2);
            EXPECT_EQ(g.input().padConnected(), c.name != nullptr);
            if (c.name) {
                EXPECT_TRUE(g.logged(std::string("gamepad connected: ") + c.name));
                EXPECT_LT(g.input().padAxis(PadAxis::LeftY), -0.9f) << "its axis 1 is the stick";
                EXPECT_TRUE(g.input().padButtonHeld(PadButton::A)) << "its button 0 is A";
            }
            bool named = false, skipped = false;
            for (const std::string& line : g.game()->log().history()) {
                skipped = skipped || line.find("mapping skipped") != std::string::npos;
                named =
                    named ||
                    (c.warning && line.find(c.warning) != std::string::npos &&
                     (c.file.empty() || line.find(g.mappingFile().string()) != std::string::npos));
            }
            if (c.warning)
                EXPECT_TRUE(named) << "no log line names the place and the line";
            else
                EXPECT_FALSE(skipped) << "a good file, or another system's line, is no fault";
            if (early) early->pull();
        }
        if (held) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

}  // namespace
