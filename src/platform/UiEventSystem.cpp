// The UI event system component: pointer events and the hit test over all canvases.
#include "platform/UiEventSystem.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/UiSystem.h"

namespace hewn {

UiPointerEvent UiEventSystem::pointerEvent() const {
    const Input* in = engine().system<Input>();
    return {in ? in->pointerPosition() : Vec2{}};
}

std::vector<UiHit> UiEventSystem::raycastAll(const UiPointerEvent& e) const {
    const UiSystem* ui = engine().system<UiSystem>();
    return ui ? ui->raycastAll(e.position) : std::vector<UiHit>{};
}

bool UiEventSystem::isPointerOverUi() const {
    return !raycastAll(pointerEvent()).empty();
}

}  // namespace hewn
