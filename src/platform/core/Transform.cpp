// Transform hierarchy: local pose, world pose through the parent chain, reparenting.
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace hewn {

// Stores each pose relative to its parent and works out world values on demand by recursing up the
// parent chain, so no world pose is cached. World setters convert their argument to local space
// and go through the local setters, which end in changed(). That bumps only this transform's
// version and notifies the owner's scene; descendants are not visited, and worldVersion() picks up
// ancestor changes by summing. setParent() builds on all of this: it reads the world pose,
// relinks, then writes the pose back.
void Transform::changed() {
    ++version_;
    owner_.scene().noteTransformChange();
}

void Transform::setLocalPosition(Vec3 p) {
    localPos_ = p;
    changed();
}
void Transform::setLocalRotation(Quat q) {
    localRot_ = q.normalized();
    changed();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    changed();
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPos_) : localPos_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRot_ : localRot_;
}

// Scales multiply axis by axis and rotations are ignored, so the skew from a rotated child under
// an unevenly scaled parent is not represented.
Vec3 Transform::lossyScale() const {
    return parent_ ? scaleMul(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

// World rotation is parent * local, so the parent's inverse has to go on the left.
void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

Mat4 Transform::localToWorld() const {
    Mat4 local = Mat4::trs(localPos_, localRot_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = localRot_ * scaleMul(local, localScale_) + localPos_;
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint() in reverse: outermost ancestor first, then offset, rotation and scale.
// With offset 1, scale 2 and no rotation, world x = 5 gives (5 - 1) / 2 = 2. An axis scaled to
// about zero yields 0 instead of dividing by it.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 r = localRot_.inverse() * (p - localPos_);
    auto inv = [](float s) { return std::fabs(s) > 1e-8f ? 1.0f / s : 0.0f; };
    return {r.x * inv(localScale_.x), r.y * inv(localScale_.y), r.z * inv(localScale_.z)};
}

// With an own version of 3 under a root at 5 the sum is 8. setParent() then raises the own version
// to 3 + 8 + 1 = 12, so even detaching cannot bring the sum back to an old value.
unsigned Transform::worldVersion() const {
    unsigned v = version_;
    for (const Transform* t = parent_; t; t = t->parent_) v += t->version_;
    return v;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* t = parent; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    // Read before parent_ changes, because these getters follow the current chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    // Keep worldVersion() strictly growing across the change of ancestors.
    version_ += worldVersion();
    changed();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        // A world scale of 6 under a parent scale of 2 becomes a local 3. Where the parent's axis
        // is about zero, the world value is stored undivided.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    // Objects still being built by the loader are activated once, when the batch is complete.
    if (owner_.attached_)
        owner_.refreshActive(parent_ ? parent_->owner_.activeInHierarchy() : true);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// An empty path returns this transform. Each level takes the first child with the name and never
// backtracks, so a later sibling of the same name is not searched.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_.name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

}  // namespace hewn
