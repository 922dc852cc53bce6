// Brings a body that nobody steers to rest along the ground; gravity keeps its vertical speed.
#pragma once

#include <cmath>

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

// Unsteered, a body loses this share of its speed along the ground per second and stops below
// kGroundRestSpeed: a push at running speed is spent within half a second.
inline constexpr float kGroundBrake = 10.0f;
inline constexpr float kGroundRestSpeed = 0.05f;

inline void brakeAlongGround(Rigidbody& rb, float dt) {
    if (rb.isKinematic()) return;
    const Vec3 v = rb.velocity();
    const float speed = std::hypot(v.x, v.z);
    if (speed == 0) return;
    float keep = 1.0f - clamp01(kGroundBrake * dt);
    if (speed * keep < kGroundRestSpeed) keep = 0;
    rb.setVelocity({v.x * keep, v.y, v.z * keep});
}

}  // namespace hewn
