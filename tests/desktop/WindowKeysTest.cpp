// The keyboard through the window itself: SDL's key events, read by the window's own event pump,
// move the ring, buy a card, open and close the settings, start the match, steer the player and
// pause and resume the shipped game; SDL's repeats of a held key press nothing again.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/content/Prefs.h"
#include "support/WindowGame.h"

using namespace hewn;
using namespace hewn::test;

namespace {

void key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = code;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&ev);
}

void press(WindowGame& g, SDL_Scancode code) {
    key(code, true);
    g.frames(2);
    key(code, false);
    g.frames(2);
}

TEST(WindowKeys, TheKeyboardPlaysAndPressesTheMenusThroughTheWindow) {
    Offscreen offscreen;
    GameSetup setup;
    setup.prefs = {{"price", 1000}};  // coins for a card
    WindowGame g({}, setup);
    if (!g.open()) GTEST_SKIP() << "no offscreen window here";
    for (int i = 0; i < 600 && !g.game().manager().acceptsStartTap(); ++i) g.frames(1);

    press(g, SDL_SCANCODE_TAB);
    EXPECT_EQ(g.focused(), "Canvas/Settings");
    EXPECT_EQ(g.hint(), "PRESS W A S D TO MOVE");
    press(g, SDL_SCANCODE_DOWN);
    press(g, SDL_SCANCODE_LEFT);
    EXPECT_EQ(g.focused(), "Canvas/Cards/Income");
    press(g, SDL_SCANCODE_RETURN);
    EXPECT_EQ(g.game()->prefs().getInt("pricelevel"), 1) << "Enter bought the income card";
    press(g, SDL_SCANCODE_UP);
    press(g, SDL_SCANCODE_SPACE);
    g.frames(20);
    EXPECT_TRUE(g.shown("Canvas/SettingsPanel"));
    EXPECT_EQ(g.focused(), "Canvas/SettingsPanel/Sound") << "the settings open on their first";
    press(g, SDL_SCANCODE_ESCAPE);
    g.frames(20);
    EXPECT_FALSE(g.shown("Canvas/SettingsPanel"));

    // W held starts the match and walks the player, whatever SDL repeats; letting go stops it.
    const Vec3 start = g.playerAt();
    key(SDL_SCANCODE_W, true);
    g.frames(30);
    for (int i = 0; i < 10; ++i) {
        key(SDL_SCANCODE_W, true, true);
        g.frames(3);
    }
    EXPECT_TRUE(g.game().manager().started());
    EXPECT_GT(distance(start, g.playerAt()), 3.0f) << "W walked the player";
    key(SDL_SCANCODE_W, false);
    g.frames(10);
    const Vec3 stopped = g.playerAt();
    g.frames(30);
    EXPECT_LT(distance(stopped, g.playerAt()), 0.05f) << "letting go of W stopped the player";
    key(SDL_SCANCODE_RIGHT, true);
    g.frames(40);
    key(SDL_SCANCODE_RIGHT, false);
    EXPECT_GT(distance(stopped, g.playerAt()), 2.0f) << "the arrows steer once the match runs";

    // Escape pauses on Resume; a repeat of Escape held down does not close the panel, Enter does.
    press(g, SDL_SCANCODE_ESCAPE);
    g.frames(10);
    EXPECT_TRUE(g.game()->paused());
    EXPECT_EQ(g.focused(), "Canvas/PausePanel/Resume");
    key(SDL_SCANCODE_ESCAPE, true, true);
    g.frames(10);
    EXPECT_TRUE(g.game()->paused()) << "a key's repeat is no press";
    press(g, SDL_SCANCODE_RETURN);
    g.frames(10);
    EXPECT_FALSE(g.game()->paused());
}

}  // namespace
