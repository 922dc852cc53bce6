// Component base: enabling, and routines and delayed calls owned by the component.
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace hewn {

// Reaches the transform, scene and engine through owner_, so those accessors need an attached
// component. Routines and delayed calls are kept by the engine's routines(), which takes this
// component as their owner; stopping a single routine goes by its id alone.
Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}
Engine& Component::engine() const {
    return owner_->engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy() &&
           !owner_->pendingDestroy_;
}

void Component::setEnabled(bool e) {
    // Setting the same value again does nothing, so the scene isn't told twice.
    if (enabled_ == e) return;
    enabled_ = e;
    // Under an inactive or absent owner only the flag changes; the scene is told nothing.
    if (!owner_ || !owner_->activeInHierarchy()) return;
    if (e)
        owner_->scene().activateComponent(*this);
    else
        owner_->scene().deactivateComponent(*this, false);
}

RoutineId Component::startRoutine(Routine r) {
    return engine().routines().start(*this, std::move(r));
}
void Component::stopRoutine(RoutineId id) {
    engine().routines().stop(id);
}
void Component::stopAllRoutines() {
    engine().routines().stopOwnedBy(*this);
}

void Component::invoke(const std::string& name, double delay, std::function<void()> fn,
                       double repeat) {
    engine().routines().invoke(*this, name, delay, std::move(fn), repeat);
}
void Component::cancelInvoke(const std::string& name) {
    engine().routines().cancelInvoke(*this, name);
}
void Component::cancelAllInvokes() {
    engine().routines().cancelInvokesOf(*this);
}
bool Component::isInvoking(const std::string& name) const {
    // Without an owner the answer is false, whereas the calls above need one.
    return owner_ && owner_->engine().routines().isInvoking(*this, name);
}

}  // namespace hewn
