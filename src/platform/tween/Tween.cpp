// Tween timing: delay, progress, completion and the weak targets that end a tween quietly.
#include "platform/tween/Tween.h"

#include <cmath>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenKinds.h"
#include "platform/tween/Tweens.h"

namespace hewn {
namespace {

// Drives a tween from first update to end. A top-level tween gets frame time through advance(),
// which uses up the delay and passes a local time to seek(); a sequence calls seek() on its
// members directly. seek() captures start values once, applies the value, then runs the update and
// completion callbacks. finished_ stops further work, while completed_ records that the end was
// reached, and a member can be completed without being finished. A dead target ends a top-level
// tween before its value is touched.
constexpr double kEndEpsilon = 1e-9;

bool objectAlive(const GameObject* o) {
    return o && !o->destroyed();
}

}  // namespace

TweenTarget::TweenTarget(GameObject& o) : object(o.ref()) {}
TweenTarget::TweenTarget(Component& c) : component(c.ref()) {}

// A component target needs both the component and its game object undestroyed. A target holding
// neither counts as dead, so a tween given one ends at its first update.
bool TweenTarget::alive() const {
    if (component) return !component->destroyed() && objectAlive(&component->gameObject());
    if (object) return objectAlive(object.get());
    return false;
}

bool TweenTarget::survivesLoad() const {
    if (!alive()) return false;
    GameObject& o = component ? component->gameObject() : *object;
    // The root object decides, so a child of a surviving root is kept as well.
    return o.transform().root().gameObject().survivesLoad();
}

bool TweenTarget::is(const GameObject& o) const {
    if (component) return &component->gameObject() == &o;
    return object.get() == &o;
}

Tween::Tween(Tweens& owner) : owner_(owner), ease_(owner.defaultEase()) {}
Tween::~Tween() = default;

Tween& Tween::setEase(Ease e, float overshoot) {
    ease_ = e;
    overshoot_ = overshoot;
    return *this;
}

// Only the curve changes here; an overshoot set earlier stays, whereas the enum overload replaces
// it.
Tween& Tween::setEase(std::string_view name) {
    if (auto e = easeFromName(name))
        ease_ = *e;
    else
        owner_.engine().log().warning("tween: unknown easing '" + std::string(name) +
                                      "', keeping " + easeName(ease_));
    return *this;
}

Tween& Tween::setDelay(double seconds) {
    delay_ = std::max(0.0, seconds);
    return *this;
}
Tween& Tween::setSnapping(bool snap) {
    snapping_ = snap;
    return *this;
}
Tween& Tween::setRelative(bool relative) {
    relative_ = relative;
    return *this;
}
Tween& Tween::setUnscaled(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::onUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}
Tween& Tween::link(GameObject& o) {
    targets_.emplace_back(o);
    return *this;
}
Tween& Tween::link(Component& c) {
    targets_.emplace_back(c);
    return *this;
}

void Tween::kill() {
    // A member's end is decided by its sequence, so the call is refused with a warning and changes
    // nothing.
    if (parent_) {
        owner_.engine().log().warning("tween: a tween inside a sequence ends with its sequence");
        return;
    }
    finished_ = true;
}

void Tween::complete() {
    if (finished_) return;
    if (parent_) {
        owner_.engine().log().warning(
            "tween: a tween inside a sequence completes with its sequence");
        return;
    }
    if (!alive()) {
        finished_ = true;
        return;
    }
    updated_ = true;
    // Goes straight to the end, skipping any delay left. If the tween had not started, seek()
    // still captures its start values first.
    seek(duration());
    finished_ = true;
}

bool Tween::alive() const {
    for (const TweenTarget& t : targets_)
        if (!t.alive()) return false;
    return true;
}

bool Tween::survivesLoad() const {
    // A tween without targets is not kept through a load; with several, each of them must survive.
    if (targets_.empty()) return false;
    for (const TweenTarget& t : targets_)
        if (!t.survivesLoad()) return false;
    return true;
}

float Tween::progress(double t) const {
    double d = duration();
    // A zero-length tween is at its end at once, and this avoids dividing by zero.
    if (d <= 0) return 1;
    return ease(ease_, static_cast<float>(t / d), overshoot_);
}

float Tween::snap(float v) const {
    return snapping_ ? std::round(v) : v;
}

bool Tween::advance(double dt) {
    updated_ = true;
    if (finished_) return false;
    if (!alive()) {
        finished_ = true;
        return false;
    }
    // The delay is copied at the first update, so a later setDelay() does not affect the wait.
    if (!delayStarted_) {
        delayStarted_ = true;
        delayLeft_ = delay_;
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > kTimeEpsilon) return true;
        // Time beyond the delay goes to the animation. With 0.010 s left and a 0.016 s frame, the
        // tween starts 0.006 s in.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // Sums of frame times miss the end by rounding; a hair short counts as there.
    double t = position_ + dt;
    if (t >= duration() - kTimeEpsilon) t = duration();
    seek(t);
    return !finished_;
}

void Tween::seek(double t) {
    if (finished_) return;
    // Must come before evaluate(), which works from the values startup() captures.
    if (!started_) {
        started_ = true;
        startup();
    }
    position_ = t;
    evaluate(t);
    if (onUpdate_) owner_.guard("onUpdate", onUpdate_);
    // Checked after onUpdate because that callback may have killed or completed the tween;
    // completed_ keeps onComplete from running twice.
    if (finished_ || completed_ || t < duration() - kEndEpsilon) return;
    completed_ = true;
    if (onComplete_) owner_.guard("onComplete", onComplete_);
    // A member stays unfinished, and its sequence skips it by completed_ instead.
    if (!parent_) finished_ = true;
}

// Finds the leg that contains t and eases within it from the previous offset, or zero for the
// first, to its own. With legs of 0.2 and 0.3, t = 0.35 is in the second at (0.35 - 0.2) / 0.3 =
// 0.5.
void PathTween::evaluate(double t) {
    Vec3 from{}, to{};
    double legStart = 0;
    float legT = 1;
    for (size_t i = 0; i < offsets_.size(); ++i) {
        from = i == 0 ? Vec3{} : offsets_[i - 1];
        to = offsets_[i];
        double len = i < legs_.size() ? legs_[i] : 0;
        // The last offset also takes any time beyond the sum of the legs, so rounding cannot leave
        // t without a leg.
        if (t <= legStart + len || i + 1 == offsets_.size()) {
            legT = len > 0 ? static_cast<float>(std::clamp((t - legStart) / len, 0.0, 1.0)) : 1;
            break;
        }
        legStart += len;
    }
    float e = ease(easeType(), legT);
    set_(snapped(from_ + tweenmath::mix(from, to, e)));
}

}  // namespace hewn
