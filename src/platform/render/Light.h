// The sun: a directional light along its transform's forward axis, with soft shadows, and the
// scene's ambient sky light.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace hewn {

class Scene;

class Light : public Component {
  public:
    Color color{1.0f, 0.94f, 0.82f, 1};  // warm sun
    float intensity = 0.8f;
    Color ambientSky{0.46f, 0.52f, 0.62f, 1};     // cool light from above
    Color ambientGround{0.30f, 0.28f, 0.25f, 1};  // bounce light from below
    bool shadows = true;
    float shadowStrength = 0.75f;  // 1 leaves only ambient light in shadow
    float shadowSoftness = 1.5f;   // filter radius in shadow-map texels
    float shadowDistance = 30;     // shadows are drawn this far in front of the camera

    static void reflect(FieldTable<Light>& t) {
        t.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambientSky", &Light::ambientSky)
            .field("ambientGround", &Light::ambientGround)
            .field("shadows", &Light::shadows)
            .field("shadowStrength", &Light::shadowStrength)
            .field("shadowSoftness", &Light::shadowSoftness)
            .field("shadowDistance", &Light::shadowDistance);
    }

    // The direction the light travels, in world space.
    Vec3 direction() const;
    // The first enabled light on an active object, or null.
    static Light* main(const Scene& scene);
};

}  // namespace hewn
