// The UI event system component: pointer events and the hit test over all canvases.
#include "platform/ui/UiEventSystem.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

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
