// Focus and press for controls without a pointer: the arrows, Tab and the d-pad move a ring
// between the controls a finger could reach now, Enter, Space or the pad's A press the one in the
// ring, Escape or B press the way back (a control marked `cancel`) or let go of the focus. A
// screen a panel covers puts the focus on its first control; the open play area (the start
// screen) waits for the player to ask. Idle while the finger is the device in use.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class Engine;
class GameObject;
class Input;
class UiSelectable;
class UiSystem;

class UiFocus {
  public:
    UiFocus(Engine& engine, UiSystem& ui) : engine_(engine), ui_(ui) {}

    // Once a frame, after the input is latched.
    void update();
    // The game's word: while its player steers (a match runs), the arrows and the d-pad move the
    // player and nothing holds the focus, unless the game is paused.
    void setPlayerSteers(bool on) { playerSteers_ = on; }
    UiSelectable* focused() const { return focused_.get(); }
    // The controls the focus can reach now, in reading order (top row first, left to right).
    std::vector<UiSelectable*> reachable() const;

  private:
    bool reachableNow(UiSelectable& c) const;
    bool playAreaCovered() const;
    // The pressed direction on the arrows, the d-pad or a flick of the stick; zero when none.
    Vec2 stepAsked(Input& in, bool covered);
    // The control most nearly straight ahead of `at` in `dir` (screen pixels, y up), else null.
    static UiSelectable* neighbour(const std::vector<UiSelectable*>& list, Vec2 at, Vec2 dir);
    void press(UiSelectable& c);
    void showRing(UiSelectable* on);
    void clear();

    Engine& engine_;
    UiSystem& ui_;
    bool playerSteers_ = false;
    bool stickOut_ = false;
    Ref<UiSelectable> focused_;
    Ref<GameObject> ring_;
};

}  // namespace hewn
