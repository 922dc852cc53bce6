// The UI facility: keeps canvases fitted to the screen, sends the primary pointer to the UI
// element under it (buttons, toggles, the joystick) once input is latched, answers hit tests
// over every canvas, and carries the main camera's world-to-screen projection for UI code.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFocus.h"

namespace hewn {

class ComponentRegistry;
class Engine;
class GameObject;

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}

    // Every active canvas's hits, front canvas and topmost element first.
    std::vector<UiHit> raycastAll(Vec2 screen) const;
    // The first element with a button, toggle or joystick at or above the object, else null.
    static Component* pointerTargetOf(GameObject& hit);
    // Clicks the button or toggle on this object, as a tap would (input files, tools). False
    // when there is none or it is not interactable.
    bool click(GameObject& o);

    // Active root canvases, back to front.
    std::vector<Canvas*> canvases() const;
    void canvases(std::vector<Canvas*>& out) const;
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);

    // Set by the renderer: world point to screen pixels (x, y) and depth (z), as the main
    // camera sees it. worldToScreenPoint answers (0, 0, -1) while no camera is set.
    void setWorldToScreen(std::function<Vec3(Vec3)> fn) { worldToScreen_ = std::move(fn); }
    Vec3 worldToScreenPoint(Vec3 world) const;

    // Focus and press for keys and pads.
    UiFocus& focus() { return focus_; }
    const UiFocus& focus() const { return focus_; }

    void beginFrame(Engine&) override;
    void sceneLoaded(Engine&) override;
    int order() const override { return -50; }  // after input

  private:
    void routePointer();
    // A finger held on a control that slid over an element taking sliding fingers goes to it.
    bool handOver(Component& held, Vec2 p);
    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> fitting_;  // beginFrame's list, kept between frames
    Ref<Component> pressed_;        // the element that took the current press
    std::function<Vec3(Vec3)> worldToScreen_;
    UiFocus focus_{engine_, *this};
};

// Canvas, RectTransform, Text, Image, Button, Toggle, CanvasGroup, UiRaycaster, UiEventSystem,
// Joystick.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace hewn
