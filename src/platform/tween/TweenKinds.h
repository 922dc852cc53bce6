// The kinds of tween the scheduler makes: values through getter and setter, Euler rotations,
// punches and shakes along a path of offsets, and plain waits and callbacks. Internal to tweens.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace hewn {

namespace tweenmath {
inline float mix(float a, float b, float t) {
    return lerpf(a, b, t);
}
inline Vec3 mix(Vec3 a, Vec3 b, float t) {
    return lerp(a, b, t);
}
inline Color mix(Color a, Color b, float t) {
    return lerp(a, b, t);
}
inline float add(float a, float b) {
    return a + b;
}
inline Vec3 add(Vec3 a, Vec3 b) {
    return a + b;
}
inline Color add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
}  // namespace tweenmath

template <class V>
class ValueTween : public Tween {
  public:
    using Getter = std::function<V()>;
    using Setter = std::function<void(V)>;
    ValueTween(Tweens& owner, Getter get, Setter set, V to, double duration, TweenTarget target)
        : Tween(owner), get_(std::move(get)), set_(std::move(set)), to_(to), duration_(duration) {
        addTarget(std::move(target));
    }
    double duration() const override { return duration_; }

  protected:
    void startup() override {
        from_ = get_();
        end_ = relative() ? tweenmath::add(from_, to_) : to_;
    }
    void evaluate(double t) override { set_(snapped(tweenmath::mix(from_, end_, progress(t)))); }
    V snapped(V v) const {
        if constexpr (std::is_same_v<V, float>)
            return snap(v);
        else if constexpr (std::is_same_v<V, Vec3>)
            return {snap(v.x), snap(v.y), snap(v.z)};
        else
            return v;
    }

    Getter get_;
    Setter set_;
    V to_, from_{}, end_{};
    double duration_;
};

// Euler angles, each taking the shorter way round from where the rotation starts.
class EulerTween : public ValueTween<Vec3> {
  public:
    using ValueTween<Vec3>::ValueTween;

  protected:
    void startup() override {
        from_ = get_();
        if (relative()) {
            end_ = from_ + to_;
        } else {
            end_ = {from_.x + deltaAngle(from_.x, to_.x), from_.y + deltaAngle(from_.y, to_.y),
                    from_.z + deltaAngle(from_.z, to_.z)};
        }
    }
    void evaluate(double t) override { set_(tweenmath::mix(from_, end_, progress(t))); }
};

// Offsets from the start value, passed through one after another, the last one zero. The
// easing shapes each leg. Punches and shakes are built this way.
class PathTween : public ValueTween<Vec3> {
  public:
    using Build = std::function<void(std::vector<Vec3>& offsets, std::vector<double>& legs)>;
    PathTween(Tweens& owner, Getter get, Setter set, double duration, TweenTarget target,
              Build build)
        : ValueTween<Vec3>(owner, std::move(get), std::move(set), {}, duration, std::move(target)),
          build_(std::move(build)) {}

  protected:
    void startup() override {
        from_ = get_();
        build_(offsets_, legs_);
    }
    void evaluate(double t) override;

  private:
    Build build_;
    std::vector<Vec3> offsets_;
    std::vector<double> legs_;
};

// Nothing to animate: a wait inside a sequence, or a callback when it completes.
class IdleTween : public Tween {
  public:
    IdleTween(Tweens& owner, double duration) : Tween(owner), duration_(duration) {}
    double duration() const override { return duration_; }

  protected:
    void evaluate(double) override {}

  private:
    double duration_;
};

}  // namespace hewn
