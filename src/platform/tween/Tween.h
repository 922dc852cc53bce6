// One tween: a value animated over a duration with an easing curve, or a sequence of tweens.
// Settings chain (`tw.move(t, p, 0.7f).setEase(Ease::Linear).onComplete(...)`) and take effect
// at the tween's first update. A tween's targets are weak: once one is destroyed the tween ends
// quietly, without its completion and without touching the target.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace hewn {

class Component;
class GameObject;
class Tweens;
class TweenSequence;

// What a tween works on; it ends quietly once this is destroyed.
struct TweenTarget {
    Ref<GameObject> object;
    Ref<Component> component;
    TweenTarget() = default;
    TweenTarget(GameObject& o);
    TweenTarget(Component& c);
    bool alive() const;
    // Kept through a scene load: on an object that survives loads.
    bool survivesLoad() const;
    bool is(const GameObject& o) const;
};

class Tween {
  public:
    explicit Tween(Tweens& owner);
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    // Tweens come and go every few frames (a log's pop-out, a fade): kept on the block lists.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    Tween& setEase(Ease e, float overshoot = kBackOvershoot);
    // Penner names ("out-back", "Linear"); an unknown name keeps the current curve and warns.
    Tween& setEase(std::string_view name);
    // Seconds before the tween starts. Inside a sequence it shifts the tween's place instead.
    Tween& setDelay(double seconds);
    // Rounds moved values to whole units; off unless asked for.
    Tween& setSnapping(bool snap = true);
    // The end value is added to the start value.
    Tween& setRelative(bool relative = true);
    // Runs on real time, unaffected by the time scale.
    Tween& setUnscaled(bool unscaled = true);
    Tween& onComplete(std::function<void()> fn);
    Tween& onUpdate(std::function<void()> fn);
    // Ends quietly together with this object or component too (the owner of a callback).
    Tween& link(GameObject& o);
    Tween& link(Component& c);

    // Ends now without completing.
    void kill();
    // Jumps to the end, runs the completion, then ends.
    void complete();

    bool isActive() const { return !finished_; }
    bool isComplete() const { return completed_; }
    bool isPlaying() const { return started_ && !finished_; }
    bool inSequence() const { return parent_ != nullptr; }
    double delay() const { return delay_; }
    virtual double duration() const = 0;
    double elapsed() const { return position_; }
    Ease easeType() const { return ease_; }
    bool snapping() const { return snapping_; }
    Ref<Tween> ref() { return Ref<Tween>(this, life_); }

  protected:
    friend class Tweens;
    friend class TweenSequence;

    // Captures start values at the first update.
    virtual void startup() {}
    // Sets the value for local time t in [0, duration()].
    virtual void evaluate(double t) = 0;
    virtual bool alive() const;
    virtual bool survivesLoad() const;
    // Eased progress at local time t.
    float progress(double t) const;
    float snap(float v) const;
    Tweens& owner() const { return owner_; }
    bool relative() const { return relative_; }
    using Targets = std::vector<TweenTarget, pool::Allocator<TweenTarget>>;
    const Targets& targets() const { return targets_; }
    void addTarget(TweenTarget t) { targets_.push_back(std::move(t)); }

    // Top-level update; returns false once finished.
    bool advance(double dt);
    // Moves to local time t, starting up first and completing at the end.
    void seek(double t);
    void finishQuietly() { finished_ = true; }

  private:
    Tweens& owner_;
    LifeToken life_ = makeLifeToken();
    Targets targets_;
    std::function<void()> onComplete_, onUpdate_;
    TweenSequence* parent_ = nullptr;
    Ease ease_;
    float overshoot_ = kBackOvershoot;
    double delay_ = 0, delayLeft_ = 0;
    double position_ = 0;
    bool snapping_ = false, relative_ = false, unscaled_ = false;
    bool started_ = false, completed_ = false, finished_ = false, delayStarted_ = false;
    bool updated_ = false;  // has had an update: too late to put into a sequence
};

}  // namespace hewn
