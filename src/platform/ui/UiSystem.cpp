// The UI facility: canvas fitting, pointer routing, hit tests over every canvas, registration.
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiSetup.h"

namespace hewn {

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    canvases(out);
    return out;
}

// Dead references and inactive or disabled canvases are left out, so the raw pointers are good
// only for immediate use. Sorting orders 5, 0, 5 come out as 0, 5, 5 with the first-registered 5
// still ahead of the other, because the swap needs a strictly smaller order.
void UiSystem::canvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // A handful of canvases: an insertion sort keeps equal orders as they came, with no buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

// Registering twice is harmless: a second entry would have the canvas fitted twice a frame and
// hit-tested twice.
void UiSystem::addCanvas(Canvas& c) {
    for (auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.push_back(c.ref<Canvas>());
}

// References that have already died go out in the same pass.
void UiSystem::removeCanvas(Canvas& c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

std::vector<UiHit> UiSystem::raycastAll(Vec2 screen) const {
    std::vector<UiHit> hits;
    std::vector<Canvas*> all = canvases();
    // The list runs back to front, so it is walked in reverse; among equal sorting orders the
    // canvas registered last answers first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->raycast(screen, hits);
    return hits;
}

// Climbs from the hit object to the root, so a press on a button's label reaches the button. A
// disabled target is passed over and the climb goes on; whether a control is interactable is not
// asked here.
Component* UiSystem::pointerTargetOf(GameObject& hit) {
    for (Transform* t = &hit.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (dynamic_cast<UiPointerTarget*>(c.get()) && c->isActiveAndEnabled()) return c.get();
    return nullptr;
}

// Looks at this object alone, without climbing to its parents, and a button wins over a toggle.
bool UiSystem::click(GameObject& o) {
    if (Button* b = o.getComponent<Button>()) return b->click();
    if (Toggle* t = o.getComponent<Toggle>()) return t->click();
    return false;
}

Vec3 UiSystem::worldToScreenPoint(Vec3 world) const {
    return worldToScreen_ ? worldToScreen_(world) : Vec3{0, 0, -1};
}

// Canvases are fitted before the pointer is routed, so hit tests see this frame's layout; focus
// updates last, after the pointer's handlers have run.
void UiSystem::beginFrame(Engine&) {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    canvases(fitting_);
    for (Canvas* c : fitting_) c->fit();
    routePointer();
    focus_.update();
}

void UiSystem::routePointer() {
    const Input* in = engine_.system<Input>();
    if (!in) return;
    Vec2 p = in->pointerPosition();
    auto targetOf = [](Component* c) { return dynamic_cast<UiPointerTarget*>(c); };
    if (in->pointerPressed()) {
        // Pressed where the finger came down, then dragged to where it is if it moved on in the
        // same frame.
        const Vec2 at = in->pointerPressPosition();
        // A press on empty space must leave no element held, or later drags would go to the
        // previous one.
        pressed_.reset();
        std::vector<UiHit> hits = raycastAll(at);
        if (Component* c = hits.empty() ? nullptr : pointerTargetOf(*hits.front().object)) {
            pressed_ = c->ref();
            targetOf(c)->pointerDown(at);
            // Down at (100, 100) and now at (130, 100): the element gets its press at 100 and a
            // drag to 130.
            if (!(p == at) && in->pointerHeld() && c->isActiveAndEnabled())
                targetOf(c)->pointerDrag(p);
        }
        return;
    }
    Component* held = pressed_.get();
    if (held && !held->isActiveAndEnabled()) {
        // The element went away under the finger: it gets its release, never a click.
        targetOf(held)->pointerUp(p);
        pressed_.reset();
        return;
    }
    if (!held) return;
    if (in->pointerHeld()) {
        if (handOver(*held, p)) return;
        targetOf(held)->pointerDrag(p);
    } else if (in->pointerReleased()) {
        // Forgotten before the handlers run, while the local pointer still serves the release and
        // the click.
        pressed_.reset();
        targetOf(held)->pointerUp(p);
        std::vector<UiHit> hits = raycastAll(p);
        // Targets are compared, not hit objects: pressing a button's label and releasing on its
        // icon still clicks. The test follows the release, so an element that its own release
        // handler disables gets no click.
        if (!hits.empty() && pointerTargetOf(*hits.front().object) == held)
            targetOf(held)->pointerClick();
    }
}

// The held component must be a pointer target, as the cast is used unchecked. True means the
// finger has moved on and the old element gets no drag this frame.
bool UiSystem::handOver(Component& held, Vec2 p) {
    auto* from = dynamic_cast<UiPointerTarget*>(&held);
    if (from->takesSlidingFinger()) return false;
    std::vector<UiHit> hits = raycastAll(p);
    Component* next = hits.empty() ? nullptr : pointerTargetOf(*hits.front().object);
    // Casting null gives null, so the check below also covers a point with nothing under it.
    auto* to = dynamic_cast<UiPointerTarget*>(next);
    if (!to || next == &held || !to->takesSlidingFinger()) return false;
    // The control lets go without a click; the play area takes the finger where it is now.
    pressed_ = next->ref();
    from->pointerUp(p);
    // The release handler may have switched the new element off, so it is asked again.
    if (next->isActiveAndEnabled()) to->pointerDown(p);
    return true;
}

void UiSystem::sceneLoaded(Engine& engine) {
    focus_.setPlayerSteers(false);  // a new scene starts on its start screen
    // Canvases enabled before this system was added have not registered themselves.
    for (Canvas* c : engine.scene().findObjectsOfType<Canvas>())
        if (!c->transform().parent()) addCanvas(*c);
}

UiSystem& addUi(Engine& engine) {
    if (UiSystem* existing = engine.system<UiSystem>()) return *existing;
    // The scene may already be loaded by now, so its root canvases are collected by hand right
    // after.
    UiSystem& ui = EngineHost(engine).addSystem(std::make_unique<UiSystem>(engine));
    ui.sceneLoaded(engine);
    return ui;
}

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<Toggle>("Toggle");
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<UiRaycaster>("UiRaycaster");
    registry.add<UiEventSystem>("UiEventSystem");
    registry.add<Joystick>("Joystick");
}

}  // namespace hewn
