// Trail points: recorded after the frame's movement, expired by age, drawn as ribbons.
#include "platform/render/TrailRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/RendererFrame.h"
#include "platform/ui/Canvas.h"

namespace hewn {

void TrailRenderer::onEnable() {
    points_.clear();
    wasEmitting_ = emitting;
}

void TrailRenderer::expire(double now) {
    if (time <= 0) {
        points_.clear();
        return;
    }
    size_t old = 0;
    while (old < points_.size() && now - points_[old].time >= time) ++old;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(old));
}

void TrailRenderer::lateUpdate() {
    double now = engine().time().time;
    expire(now);
    if (!emitting) {
        wasEmitting_ = false;
        return;
    }
    if (time <= 0) return;
    Vec3 p = transform().position();
    bool resumed = !wasEmitting_;
    wasEmitting_ = true;
    if (points_.empty() || resumed ||
        distance(points_.back().position, p) >= std::max(minVertexDistance, 1e-4f)) {
        points_.push_back({p, now, resumed && !points_.empty()});
    } else {
        // Too close to add: the newest point follows the object.
        points_.back().position = p;
        points_.back().time = now;
    }
}

bool TrailRenderer::onCanvas() const {
    return gameObject().getComponentInParent<Canvas>(true) != nullptr;
}

void TrailRenderer::submit(RendererFrame& frame) {
    expire(frame.time());
    // Under a canvas the points are screen pixels: the UI pass draws them.
    if (points_.empty() || onCanvas()) return;
    TrailDrawItem item;
    auto emit = [&] {
        if (item.points.size() >= 2) frame.trails.push_back(std::move(item));
        item = {};
    };
    // The head of the trail sits on the object while it emits.
    bool head = emitting;
    for (size_t i = 0; i < points_.size(); ++i) {
        const Point& pt = points_[i];
        if (pt.breakBefore) emit();
        float age = static_cast<float>((frame.time() - pt.time) / time);
        float t = std::clamp(age, 0.0f, 1.0f);  // 0 at the head, 1 at the tail
        item.points.push_back(
            {pt.position, lerpf(startWidth, endWidth, t), lerp(startColor, endColor, t)});
    }
    Vec3 now = transform().position();
    if (head && distance(now, item.points.back().position) > 1e-4f)
        item.points.push_back({now, startWidth, startColor});
    emit();
}

}  // namespace hewn
