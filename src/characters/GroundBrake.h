// Brings a body that nobody steers to rest along the ground; gravity keeps its vertical speed.
#pragma once

#include <cmath>

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

// Unsteered, a body loses this share of its speed along the ground per second and stops below a
// rest speed: a push at running speed is spent within half a second.
inline constexpr float kGroundBrake = 10.0f;
inline constexpr float kGroundRestSpeed = 0.05f;
// A halted rival holds its place: on a slope, which gravity pulls on at every step, the brake's
// share alone leaves it creeping down at about 0.1 m/s.
inline constexpr float kHaltedRestSpeed = 0.15f;

inline void brakeAlongGround(Rigidbody& rb, float dt, float restSpeed = kGroundRestSpeed) {
    if (rb.isKinematic()) return;
    const Vec3 v = rb.velocity();
    const float speed = std::hypot(v.x, v.z);
    if (speed == 0) return;
    float keep = 1.0f - clamp01(kGroundBrake * dt);
    if (speed * keep < restSpeed) keep = 0;
    rb.setVelocity({v.x * keep, v.y, v.z * keep});
}

}  // namespace hewn
