// Scene objects: activation through the hierarchy and component attachment.
#include "platform/core/GameObject.h"

#include "platform/core/BlockPool.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace hewn {

// Combines an object's own active flag with its parent's state and tells the scene which
// components to activate or deactivate, then passes the result down to the children. Until
// refreshActive first runs, the object counts as unattached and inactive; afterwards setActive and
// attach take effect at once.
GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const {
    return scene_->engine();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before that first run only the flag is kept, and refreshActive reads it later.
    if (!attached_) return;
    Transform* p = transform_.parent();
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool was = activeInHierarchy_;
    bool first = !attached_;
    bool now = activeSelf_ && parentActive;
    attached_ = true;
    activeInHierarchy_ = now;
    if (now && (!was || first)) {
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i)
            scene_->activateComponent(*components_[i]);
    } else if (!now && was) {
        for (size_t i = 0; i < components_.size(); ++i)
            scene_->deactivateComponent(*components_[i]);
    }
    // A callback above may have changed the hierarchy; walk a copy (from the block lists: a
    // house reveals its tiles a block at a time).
    const auto& children = transform_.children();
    if (children.empty()) return;
    std::vector<Transform*, pool::Allocator<Transform*>> kids(children.begin(), children.end());
    for (Transform* k : kids) k->gameObject().refreshActive(activeInHierarchy_);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Owner and order are set before the scene sees the component.
    ref.owner_ = this;
    ref.orderInObject_ = nextComponentOrder_++;
    components_.push_back(std::move(c));
    scene_->registerComponent(ref);
    if (attached_ && activeInHierarchy_) scene_->activateComponent(ref);
}

}  // namespace hewn
