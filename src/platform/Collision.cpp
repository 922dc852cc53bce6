// Collision accessors that need the collider type.
#include "platform/Collision.h"

#include "platform/Collider.h"
#include "platform/GameObject.h"

namespace hewn {

GameObject* Collision::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? &collider->transform() : nullptr;
}

}  // namespace hewn
