// Agent commands: they go to the navigation system at once, or wait in the agent's state until
// it joins one.
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/Navigation.h"

namespace hewn {

// Commands on the agent write its state first and then call the navigation system, because the
// crowd reads the destination and the halt flag from that state. Points that are not finite are
// refused before anything changes. Enabling looks up the system and attaches the agent; disabling
// and destroying both detach it.
bool NavMeshAgent::setDestination(Vec3 target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    sim_.destination = target;
    sim_.hasDestination = true;
    sim_.stopped = false;
    return nav_ && nav_->setDestination(*this, target);
}

bool NavMeshAgent::warp(Vec3 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    if (nav_) return nav_->warp(*this, position);
    // Without a navigation system the character still moves, but the result is false as it was not
    // put on a mesh.
    transform().setPosition(position);
    return false;
}

void NavMeshAgent::setIsStopped(bool stopped) {
    sim_.stopped = stopped;
    if (nav_) nav_->setStopped(*this, stopped);
}

void NavMeshAgent::resetPath() {
    // Cleared before the call, so the report that follows sees no destination.
    sim_.hasDestination = false;
    sim_.hasPath = false;
    sim_.pathPending = false;
    sim_.remainingDistance = kInfinity;
    sim_.pathStatus = PathStatus::None;
    if (nav_) nav_->resetPath(*this);
}

bool NavMeshAgent::calculatePath(Vec3 target, NavMeshPath& path) const {
    path = {};
    return nav_ && nav_->calculatePath(transform().position(), target, path);
}

void NavMeshAgent::onEnable() {
    nav_ = engine().system<Navigation>();
    if (nav_) nav_->attach(*this);
}

void NavMeshAgent::onDisable() {
    if (nav_) nav_->detach(*this);
}

void NavMeshAgent::onDestroy() {
    if (nav_) nav_->detach(*this);
    nav_ = nullptr;
}

}  // namespace hewn
