// A trail line behind a moving object: points recorded as it moves, each living `time` seconds,
// drawn as a ribbon that narrows and fades towards its old end.
#pragma once

#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/render/RendererDrawable.h"

namespace hewn {

class TrailRenderer : public RendererDrawable {
  public:
    float time = 0.5f;  // lifetime of a point, seconds; zero or less removes every point
    float startWidth = 0.25f;
    float endWidth = 0.0f;
    Color startColor{1, 1, 1, 0.9f};
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;  // off: no new points, the old ones run out

    static void reflect(FieldTable<TrailRenderer>& t) {
        t.field("time", &TrailRenderer::time)
            .field("startWidth", &TrailRenderer::startWidth)
            .field("endWidth", &TrailRenderer::endWidth)
            .field("startColor", &TrailRenderer::startColor)
            .field("endColor", &TrailRenderer::endColor)
            .field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .field("emitting", &TrailRenderer::emitting);
    }

    struct Point {
        Vec3 position;
        double time = 0;           // game seconds when recorded
        bool breakBefore = false;  // not joined to the point before (emission resumed)
    };
    const std::vector<Point>& points() const { return points_; }
    void clear() { points_.clear(); }
    // Under a UI canvas the trail is drawn with the UI, in screen pixels.
    bool onCanvas() const;

    // Switching the component on starts a fresh trail, so the jump to where the object now
    // stands is never drawn.
    void onEnable() override;
    void lateUpdate() override;
    void submit(RendererFrame& frame) override;

  private:
    void expire(double now);
    // Oldest first; a vector that keeps its room, so that a running trail allocates nothing.
    std::vector<Point> points_;
    bool wasEmitting_ = true;
};

}  // namespace hewn
