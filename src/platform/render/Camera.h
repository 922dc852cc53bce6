// A camera component: field of view, clip planes, clear colour, and the projection between the
// world and the screen (pixels, origin at the bottom left, as the engine's screen size gives).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/StepMotion.h"

namespace hewn {

class Scene;

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    // Vertical, degrees. A screen narrower than 9:16 draws with more (verticalFieldOfView).
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.53f, 0.78f, 0.95f, 1};  // sky blue
    bool mainCamera = true;  // a candidate for main(); a scene's extra cameras clear it

    static void reflect(FieldTable<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("mainCamera", &Camera::mainCamera);
    }

    // The first enabled camera on an active object with mainCamera set, or null.
    static Camera* main(const Scene& scene);

    // Screen size in pixels: the engine's screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    void awake() override { sceneFieldOfView_ = fieldOfView; }

    // The vertical field of view drawn at this aspect ratio (width / height): fieldOfView, or more
    // on a screen narrower than 9:16, so that it shows at least as much across as the scene's
    // field of view (or a narrower one set since) shows on a 9:16 screen. Game code widening the
    // view on tall screens is not widened twice.
    float verticalFieldOfView(float aspect) const;
    float verticalFieldOfView() const { return verticalFieldOfView(aspect()); }

    // x, y in pixels from the bottom left; z is the distance in front of the camera in world
    // units (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // The same through the pose the camera is drawn at this frame, between the last two physics
    // steps as the renderer shows the world, so that UI laid over the world (signs, markers)
    // moves with what is drawn. Where nothing follows its steps (headless) that is its own pose.
    Vec3 worldToDrawnScreenPoint(Vec3 world) const;
    // The inverse: z is the distance in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // From the near plane through the screen point (x, y in pixels).
    Ray screenPointToRay(Vec2 screen) const;
    Ray screenPointToRay(Vec3 screen) const { return screenPointToRay(Vec2{screen.x, screen.y}); }

    // World to camera space (camera looks along +Z, Y up); ignores the transform's scale.
    Mat4 worldToCameraMatrix() const;
    // Camera space to clip space for an aspect ratio (width / height), OpenGL depth range.
    Mat4 projectionMatrix(float aspect) const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

  private:
    Vec3 project(const Mat4& view, Vec3 world) const;
    float sceneFieldOfView_ = -1;  // as loaded; negative until awake
    // How the last step's motion is drawn this frame, looked up once a frame.
    mutable std::optional<StepMotion::Correction> drawnMotion_;
    mutable uint64_t drawnFrame_ = ~uint64_t{0};
};

// Perspective projection for a camera that looks along +Z (Y up, X right).
Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float near, float far);
// Orthographic projection of the camera-space box [l, r] x [b, t] x [near, far].
Mat4 orthographicMatrix(float l, float r, float b, float t, float near, float far);
// World to view space for an eye at `position` turned by `rotation`.
Mat4 viewMatrix(Vec3 position, Quat rotation);

}  // namespace hewn
