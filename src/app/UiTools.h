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
// A "ui" trace line: every active text label with its path and text, and every button with its
// interactable state.
void dumpUi(Engine& engine);

}  // namespace hewn::app
