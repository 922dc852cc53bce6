// What input files and the bot do to the UI from outside: clicks by path, dumps of the screen.
#pragma once

#include <string>

namespace hewn {
class Engine;
class GameObject;
}  // namespace hewn

namespace hewn::app {

// "Canvas/Cards/Income": names from a root object down.
std::string pathOf(const GameObject& obj);
// Clicks the button or toggle at the path, as a tap would (only when interactable). False, with
// a debug-log line, when nothing there takes clicks.
bool clickPath(Engine& engine, const std::string& path);
// A "ui" trace line: every active text label with its path and text, every button with its
// interactable state, every image and text ("graphics") with its path, kind, on-screen "rect"
// [x, y, w, h] in screen pixels from the top-left corner (as in input files), whether it is
// "drawn" this frame (on an active canvas, not faded out or empty, on the screen, not wholly under
// an opaque rectangle drawn after it) and, for text, its letters' size "fontPx"; the "screen" size,
// and the "banner" rectangle while a banner is on screen.
void dumpUi(Engine& engine);

}  // namespace hewn::app
