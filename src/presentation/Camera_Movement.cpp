// Free-fly camera: right-button mouse look, W/A/S/D on the level plane, Q/E for height, Shift
// boost.
#include "presentation/Camera_Movement.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace hewn {

namespace {
constexpr float kPitchLimit = 90.0f;
constexpr float kMinRun = 1.0f;
constexpr float kMaxRun = 1000.0f;

// Limits each axis by itself, so a diagonal can still be longer than the limit. The limit must not
// be negative: std::clamp needs its low bound at or below its high one.
Vec3 clampEach(Vec3 v, float limit) {
    return {std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit),
            std::clamp(v.z, -limit, limit)};
}
}  // namespace

void Camera_Movement::reflect(FieldTable<Camera_Movement>& t) {
    t.field("mainSpeed", &Camera_Movement::mainSpeed)
        .field("shiftAdd", &Camera_Movement::shiftAdd)
        .field("maxShift", &Camera_Movement::maxShift)
        .field("camSens", &Camera_Movement::camSens)
        .field("mouseSensitivity", &Camera_Movement::mouseSensitivity);
}

void Camera_Movement::update() {
    // W A S D steer the player; the flying camera keeps them only for developers.
    if (!engine().devKeys()) return;
    look();
    fly();
}

void Camera_Movement::look() {
    const Input* in = engine().system<Input>();
    if (!in) return;
    if (in->mouseButtonPressed(1)) isRotating = true;
    if (in->mouseButtonReleased(1)) {
        // The releasing frame turns nothing, even if the mouse moved.
        isRotating = false;
        return;
    }
    if (!isRotating) return;
    float yaw = transform().localEulerAngles().y;
    // Pitch accumulates in rotationY instead of being read back, so the clamp works on a plain
    // signed angle; yaw has no limit.
    rotationY =
        std::clamp(rotationY + in->axis("Mouse Y") * mouseSensitivity, -kPitchLimit, kPitchLimit);
    transform().setLocalEulerAngles({-rotationY, yaw + in->axis("Mouse X") * mouseSensitivity, 0});
}

Vec3 Camera_Movement::GetBaseInput() const {
    const Input* in = engine().system<Input>();
    if (!in) return {};
    auto held = [in](Key k) { return in->keyHeld(k) ? 1.0f : 0.0f; };
    // Opposite keys cancel, and diagonals are not normalised: W with D gives a length of about
    // 1.41.
    return {held(Key::D) - held(Key::A), 0, held(Key::W) - held(Key::S)};
}

void Camera_Movement::fly() {
    const Input* in = engine().system<Input>();
    if (!in) return;
    const float dt = static_cast<float>(engine().time().deltaTime);
    Vec3 d = GetBaseInput();
    Vec3 v;
    if (in->keyHeld(Key::LeftShift)) {
        // Grows by one per second held: from 1 it reaches 2 after a second, and 2 x 25 gives 50
        // units per second.
        totalRun += dt;
        v = clampEach(d * totalRun * shiftAdd, maxShift);
        speedMultiplier = std::clamp(totalRun * shiftAdd * dt, -maxShift, maxShift);
    } else {
        // Without Shift the boost halves each frame, down to 1: 8, 4, 2, 1.
        totalRun = std::clamp(totalRun * 0.5f, kMinRun, kMaxRun);
        v = d * mainSpeed;
        speedMultiplier = mainSpeed * dt;
    }
    Transform& tf = transform();
    float h = tf.position().y;
    // Only x and z of this are kept, so pitch shortens the ground covered: looking 60 degrees
    // down, W moves at half speed.
    Vec3 moved = tf.position() + tf.rotation() * (v * dt);
    // Flying never changes height; only Q and E do.
    if (in->keyHeld(Key::Q)) h -= speedMultiplier;
    if (in->keyHeld(Key::E)) h += speedMultiplier;
    tf.setPosition({moved.x, h, moved.z});
}

}  // namespace hewn
