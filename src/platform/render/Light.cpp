// The directional light's direction and the scene's light lookup.
#include "platform/render/Light.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace hewn {

Vec3 Light::direction() const {
    return transform().forward().normalized();
}

Light* Light::main(const Scene& scene) {
    return scene.findObjectOfType<Light>();
}

}  // namespace hewn
