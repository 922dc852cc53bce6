// Camera projections: world to screen, screen to world and rays, and the main camera lookup.
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace hewn {

// Builds the camera's matrices and converts between world positions and screen pixels. World
// points pass through a view matrix into camera space, where project divides by depth and scales
// to pixels; screenToWorldPoint undoes those steps, and screenPointToRay calls it at two depths.
// Both directions and the projection matrix take their angle from verticalFieldOfView, so picking
// agrees with the projection on narrow screens too.
Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float near, float far) {
    float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (far + near) / (far - near);
    p.m[11] = 1;  // w = z: the camera looks along +Z
    p.m[14] = -2 * far * near / (far - near);
    p.m[15] = 0;
    return p;
}

Mat4 orthographicMatrix(float l, float r, float b, float t, float near, float far) {
    Mat4 p;
    p.m[0] = 2 / (r - l);
    p.m[5] = 2 / (t - b);
    p.m[10] = 2 / (far - near);
    p.m[12] = -(r + l) / (r - l);
    p.m[13] = -(t + b) / (t - b);
    p.m[14] = -(far + near) / (far - near);
    return p;
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    Quat inv = rotation.normalized().inverse();
    Mat4 v = Mat4::trs(Vec3{}, inv, Vec3::one());
    // The inverse of a pose turns the negated position as well. An unrotated eye at (0, 0, 5)
    // gives (0, 0, -5), so a world point at z 8 has view depth 3.
    Vec3 t = inv * (-position);
    v.m[12] = t.x;
    v.m[13] = t.y;
    v.m[14] = t.z;
    return v;
}

Camera* Camera::main(const Scene& scene) {
    return scene.findObjectOfType<Camera>([](const Camera& c) { return c.mainCamera; });
}

int Camera::pixelWidth() const {
    // A screen of 0 pixels counts as 1, which keeps the divisions in aspect() and
    // screenToWorldPoint finite.
    return std::max(engine().screenWidth(), 1);
}
int Camera::pixelHeight() const {
    return std::max(engine().screenHeight(), 1);
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

float Camera::verticalFieldOfView(float aspectRatio) const {
    constexpr float kPortrait = 9.0f / 16.0f;
    // The negated test also catches NaN, which would pass a plain `aspectRatio <= 0`.
    if (!(aspectRatio > 0) || aspectRatio >= kPortrait) return fieldOfView;
    const float across =
        sceneFieldOfView_ > 0 ? std::min(sceneFieldOfView_, fieldOfView) : fieldOfView;
    // Widens the half angle's tangent by how much narrower than 9:16 the screen is. For 60 degrees
    // at 9:20 that is 0.577 * 1.25 = 0.722, about 71.6 degrees in all. If game code has already
    // set 80, the larger value below wins.
    const float half = std::tan(across * kDeg2Rad * 0.5f) * kPortrait / aspectRatio;
    return std::max(fieldOfView, 2 * std::atan(half) * kRad2Deg);
}

Mat4 Camera::worldToCameraMatrix() const {
    return viewMatrix(transform().position(), transform().rotation());
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    // Near must stay above zero and far beyond near, since perspectiveMatrix divides by their
    // difference.
    float near = std::max(nearClipPlane, 1e-3f);
    float far = std::max(farClipPlane, near + 1e-3f);
    return perspectiveMatrix(verticalFieldOfView(aspectRatio), aspectRatio, near, far);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return project(worldToCameraMatrix(), world);
}

Vec3 Camera::worldToDrawnScreenPoint(Vec3 world) const {
    const Engine& e = engine();
    if (drawnFrame_ != e.time().frameCount) {
        // What the steps did is fixed for the frame; the pose itself is read on every call, since
        // a frame tick (a shake) may move the camera after the first.
        drawnFrame_ = e.time().frameCount;
        const auto alpha = static_cast<float>(e.time().stepAlpha);
        drawnMotion_.reset();
        // The nearest transform with a correction wins, starting at the camera itself, so a camera
        // carried by a moving parent follows that parent's drawn motion.
        for (const Transform* at = &transform(); at && !drawnMotion_; at = at->parent())
            drawnMotion_ = e.stepMotion().correctionOf(*at, alpha);
    }
    const Vec3 p = transform().position();
    const Quat r = transform().rotation();
    if (!drawnMotion_) return project(viewMatrix(p, r), world);
    return project(viewMatrix(drawnMotion_->apply(p), drawnMotion_->turn * r), world);
}

Vec3 Camera::project(const Mat4& view, Vec3 world) const {
    Vec3 v = view.transformPoint(world);
    float f = 1.0f / std::tan(verticalFieldOfView() * kDeg2Rad * 0.5f);
    // Points on the camera plane have no projection; keep the numbers finite.
    float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    float ndcX = (f / aspect()) * v.x / z;
    float ndcY = f * v.y / z;
    // Depth is returned as it was, not the adjusted z. Behind the camera the division by a
    // negative depth mirrors x and y, so callers need the sign of z to tell.
    return {(ndcX * 0.5f + 0.5f) * static_cast<float>(pixelWidth()),
            (ndcY * 0.5f + 0.5f) * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    float f = 1.0f / std::tan(verticalFieldOfView() * kDeg2Rad * 0.5f);
    float ndcX = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    float ndcY = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    // Solves project's equations for x and y at the given depth. At depth 0 each pixel gives the
    // camera's own position.
    Vec3 local{ndcX * aspect() / f * screen.z, ndcY / f * screen.z, screen.z};
    return transform().position() + transform().rotation() * local;
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    float near = std::max(nearClipPlane, 1e-3f);
    Vec3 onNear = screenToWorldPoint({screen.x, screen.y, near});
    // One unit deeper through the same pixel, so the difference has a usable length to normalize
    // even when near is tiny.
    Vec3 onFar = screenToWorldPoint({screen.x, screen.y, near + 1});
    return {onNear, (onFar - onNear).normalized()};
}

}  // namespace hewn
