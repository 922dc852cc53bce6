// The tween scheduler and the tween factories for transforms, UI and plain values.
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenKinds.h"
#include "platform/tween/TweenSetup.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiGraphic.h"

namespace hewn {
namespace {

// Leg lengths growing toward the end (i + 1 of n), summing to the duration.
std::vector<double> growingLegs(int n, double duration) {
    // With n = 4 and a duration of 1 the weights 1, 2, 3, 4 sum to 10, giving legs of 0.1, 0.2,
    // 0.3 and 0.4. n must be at least 1, or the sum would be zero; swings() guarantees 2.
    std::vector<double> legs(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += legs[static_cast<size_t>(i)] = i + 1;
    for (double& l : legs) l *= duration / sum;
    return legs;
}

// Shortens a vector to maxLength without turning it; shorter ones pass unchanged. The l > 0 test
// keeps a zero vector out of the division.
Vec3 clampLength(Vec3 v, float maxLength) {
    float l = v.length();
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}

// The product is truncated: 10 swings a second over 0.25 s gives 2.5, so 2. The minimum of two
// leaves room for one real offset before the closing zero.
int swings(int vibrato, double duration) {
    return std::max(2, static_cast<int>(vibrato * duration));
}

// Captures everything by value, because the returned function runs at the tween's startup, after
// the factory call has returned. For a punch of length 1, n = 5 and elasticity 1 the offsets along
// the punch are 1, -0.8, 0.6, -0.4 and 0.
PathTween::Build punchPath(Vec3 punch, double duration, int vibrato, float elasticity) {
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return [=](std::vector<Vec3>& offsets, std::vector<double>& legs) {
        int n = swings(vibrato, duration);
        float strength = punch.length();
        float decay = strength / static_cast<float>(n);
        offsets.assign(static_cast<size_t>(n), Vec3{});
        // Stops one short of n, so the last offset stays zero and the path closes on the start
        // value.
        for (int i = 0; i + 1 < n; ++i) {
            if (i == 0)
                offsets[0] = punch;
            else if (i % 2 == 1)
                offsets[static_cast<size_t>(i)] = -clampLength(punch, strength * elasticity);
            else
                offsets[static_cast<size_t>(i)] = clampLength(punch, strength);
            // Lowered after each swing, the first included, so the swing back is already weaker
            // than the punch itself.
            strength -= decay;
        }
        legs = growingLegs(n, duration);
    };
}

// Rejection sampling: points in the cube but outside the unit sphere are thrown away, so its
// corners are not favoured. Points very near the centre are dropped too, as dividing by a tiny
// length would be inaccurate. About half the tries succeed, so the upward fallback is rare and
// merely bounds the loop.
Vec3 randomDirection(Random& r) {
    for (int tries = 0; tries < 16; ++tries) {
        Vec3 v{r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f)};
        float l = v.length();
        if (l > 0.05f && l <= 1) return v / l;
    }
    return Vec3::up();
}

PathTween::Build shakePath(Random& random, double duration, float strength, int vibrato,
                           float randomness, bool fadeOut) {
    // The generator is held by reference and drawn from only when the tween starts up, so it must
    // outlive the tween, and the draws fall in the order tweens start, not the order they are
    // made.
    return [&random, duration, strength, vibrato, randomness, fadeOut](std::vector<Vec3>& offsets,
                                                                       std::vector<double>& legs) {
        int n = swings(vibrato, duration);
        offsets.assign(static_cast<size_t>(n), Vec3{});
        Vec3 dir = randomDirection(random);
        float s = strength;
        float decay = strength / static_cast<float>(n);
        for (int i = 0; i + 1 < n; ++i) {
            if (i > 0) {
                // Each axis gets its own angle in degrees. With a randomness of 0 the turn is the
                // identity and the shake goes straight back and forth along one line.
                Quat turn = Quat::euler({random.range(-randomness, randomness),
                                         random.range(-randomness, randomness),
                                         random.range(-randomness, randomness)});
                // Normalised again so that rounding from repeated turns does not creep into the
                // length; the offset below relies on dir being a unit vector.
                dir = (turn * -dir).normalized();
            }
            offsets[static_cast<size_t>(i)] = dir * s;
            if (fadeOut) s -= decay;
        }
        if (fadeOut) {
            legs = growingLegs(n, duration);
        } else {
            // Without fading every leg takes the same time; the last one still returns to the zero
            // offset.
            legs.assign(static_cast<size_t>(n), duration / n);
        }
    };
}

}  // namespace

Tweens::~Tweens() = default;

Tweens& Tweens::of(Engine& engine) {
    if (Tweens* t = engine.system<Tweens>()) return *t;
    throw std::logic_error("no tween scheduler on this engine: call addTweens first");
}

template <class T>
T& Tweens::adopt(std::unique_ptr<T> t) {
    // The reference is to the tween on the heap, not to the slot, so it stays valid when the list
    // grows. It dies with the sweep after the tween ends.
    T& r = *t;
    active_.push_back(std::move(t));
    return r;
}

// Gives up ownership of a top-level tween so that a sequence can take it; null if it is not in the
// list. The search runs from the back, where newly made tweens are. The slot is not erased, which
// keeps indices steady during an update pass, so code walking active_ must expect null entries.
std::unique_ptr<Tween> Tweens::release(Tween& t) {
    for (size_t i = active_.size(); i-- > 0;)
        if (active_[i].get() == &t) return std::move(active_[i]);  // leaves a hole, swept later
    return nullptr;
}

// Catches what derives from std::exception; anything else thrown still leaves this function.
void Tweens::guard(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine_.log().error(std::string("tween ") + what + ": " + e.what());
    }
}

// The lambdas hold a plain pointer to the transform. The game object passed as target is what ends
// the tween before that pointer can dangle, so the two must belong together. The getter runs at
// startup, so the move begins from wherever the transform is by then.
Tween& Tweens::move(Transform& t, Vec3 to, float duration, bool snapping) {
    Transform* tr = &t;
    auto& tw = adopt(std::make_unique<ValueTween<Vec3>>(
        *this, [tr] { return tr->position(); }, [tr](Vec3 v) { tr->setPosition(v); }, to, duration,
        TweenTarget(t.gameObject())));
    tw.setSnapping(snapping);
    return tw;
}

Tween& Tweens::moveLocal(Transform& t, Vec3 to, float duration, bool snapping) {
    Transform* tr = &t;
    auto& tw = adopt(std::make_unique<ValueTween<Vec3>>(
        *this, [tr] { return tr->localPosition(); }, [tr](Vec3 v) { tr->setLocalPosition(v); }, to,
        duration, TweenTarget(t.gameObject())));
    tw.setSnapping(snapping);
    return tw;
}

namespace {
// One coordinate of a position, the others left as they are at each update.
template <bool Local>
std::pair<std::function<float()>, std::function<void(float)>> axisAccess(Transform* tr, int axis) {
    auto get = [tr, axis] {
        Vec3 p = Local ? tr->localPosition() : tr->position();
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    // Reads the position afresh before writing one coordinate, so an x move and a y move can run
    // on the same transform without undoing each other.
    auto set = [tr, axis](float v) {
        Vec3 p = Local ? tr->localPosition() : tr->position();
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        if (Local)
            tr->setLocalPosition(p);
        else
            tr->setPosition(p);
    };
    return {get, set};
}
}  // namespace

// Axis 0 is x, 1 is y and 2 is z; Local chooses between parent space and world space.
#define HEWN_AXIS_MOVE(Name, Local, Axis)                                               \
    Tween& Tweens::Name(Transform& t, float to, float duration) {                       \
        auto [get, set] = axisAccess<Local>(&t, Axis);                                  \
        return adopt(std::make_unique<ValueTween<float>>(*this, get, set, to, duration, \
                                                         TweenTarget(t.gameObject()))); \
    }
HEWN_AXIS_MOVE(moveX, false, 0)
HEWN_AXIS_MOVE(moveY, false, 1)
HEWN_AXIS_MOVE(moveZ, false, 2)
HEWN_AXIS_MOVE(moveLocalX, true, 0)
HEWN_AXIS_MOVE(moveLocalY, true, 1)
HEWN_AXIS_MOVE(moveLocalZ, true, 2)
#undef HEWN_AXIS_MOVE

Tween& Tweens::rotate(Transform& t, Vec3 euler, float duration) {
    // EulerTween shifts the end angle to the nearer turn: from 350 to 10 degrees it runs up to
    // 370, so the setter can receive angles beyond 360. It also writes without rounding, so
    // snapping has no effect on rotations.
    Transform* tr = &t;
    return adopt(std::make_unique<EulerTween>(
        *this, [tr] { return tr->eulerAngles(); }, [tr](Vec3 e) { tr->setEulerAngles(e); }, euler,
        duration, TweenTarget(t.gameObject())));
}

Tween& Tweens::rotateLocal(Transform& t, Vec3 euler, float duration) {
    Transform* tr = &t;
    return adopt(std::make_unique<EulerTween>(
        *this, [tr] { return tr->localEulerAngles(); },
        [tr](Vec3 e) { tr->setLocalEulerAngles(e); }, euler, duration,
        TweenTarget(t.gameObject())));
}

Tween& Tweens::scale(Transform& t, Vec3 to, float duration) {
    Transform* tr = &t;
    return adopt(std::make_unique<ValueTween<Vec3>>(
        *this, [tr] { return tr->localScale(); }, [tr](Vec3 v) { tr->setLocalScale(v); }, to,
        duration, TweenTarget(t.gameObject())));
}

Tween& Tweens::punchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    return adopt(std::make_unique<PathTween>(
        *this, [tr] { return tr->localScale(); }, [tr](Vec3 v) { tr->setLocalScale(v); }, duration,
        TweenTarget(t.gameObject()), punchPath(punch, duration, vibrato, elasticity)));
}

Tween& Tweens::punchPosition(Transform& t, Vec3 punch, float duration, int vibrato,
                             float elasticity) {
    Transform* tr = &t;
    return adopt(std::make_unique<PathTween>(
        *this, [tr] { return tr->localPosition(); }, [tr](Vec3 v) { tr->setLocalPosition(v); },
        duration, TweenTarget(t.gameObject()), punchPath(punch, duration, vibrato, elasticity)));
}

Tween& Tweens::shakePosition(Transform& t, float duration, float strength, int vibrato,
                             float randomness, bool snapping, bool fadeOut) {
    Transform* tr = &t;
    // Draws from the engine's shared generator, so starting a shake advances the sequence other
    // users of it see.
    auto& tw = adopt(std::make_unique<PathTween>(
        *this, [tr] { return tr->localPosition(); }, [tr](Vec3 v) { tr->setLocalPosition(v); },
        duration, TweenTarget(t.gameObject()),
        shakePath(engine_.random(), duration, strength, vibrato, randomness, fadeOut)));
    tw.setSnapping(snapping);
    return tw;
}

Tween& Tweens::fade(CanvasGroup& g, float alpha, float duration) {
    CanvasGroup* p = &g;
    return adopt(std::make_unique<ValueTween<float>>(
        *this, [p] { return p->alpha; }, [p](float a) { p->alpha = a; }, alpha, duration,
        TweenTarget(g)));
}

// Writes the alpha channel alone, leaving red, green and blue to a colour tween or other code.
Tween& Tweens::fade(UiGraphic& g, float alpha, float duration) {
    UiGraphic* p = &g;
    return adopt(std::make_unique<ValueTween<float>>(
        *this, [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, alpha, duration,
        TweenTarget(g)));
}

// Writes alpha as well. If a fade runs on the same graphic, both set alpha each frame and the one
// later in the list wins.
Tween& Tweens::color(UiGraphic& g, Color to, float duration) {
    UiGraphic* p = &g;
    return adopt(std::make_unique<ValueTween<Color>>(
        *this, [p] { return p->color; }, [p](Color c) { p->color = c; }, to, duration,
        TweenTarget(g)));
}

Tween& Tweens::fillAmount(Image& image, float to, float duration) {
    Image* p = &image;
    return adopt(std::make_unique<ValueTween<float>>(
        *this, [p] { return p->fillAmount; }, [p](float f) { p->setFillAmount(f); }, to, duration,
        TweenTarget(image)));
}

// Only warns: the tween is still made, so the caller's chained settings have something to act on.
void Tweens::checkTarget(const TweenTarget& target) {
    if (!target.object && !target.component)
        engine_.log().warning(
            "tween: a value tween without a target ends at once; give it the object it changes");
}

Tween& Tweens::to(std::function<float()> get, std::function<void(float)> set, float to,
                  float duration, TweenTarget target) {
    // Must come before the target is moved into the tween below.
    checkTarget(target);
    return adopt(std::make_unique<ValueTween<float>>(*this, std::move(get), std::move(set), to,
                                                     duration, std::move(target)));
}

Tween& Tweens::to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration,
                  TweenTarget target) {
    checkTarget(target);
    return adopt(std::make_unique<ValueTween<Vec3>>(*this, std::move(get), std::move(set), to,
                                                    duration, std::move(target)));
}

Tween& Tweens::to(std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration, TweenTarget target) {
    checkTarget(target);
    return adopt(std::make_unique<ValueTween<Color>>(*this, std::move(get), std::move(set), to,
                                                     duration, std::move(target)));
}

// The wait is the tween's delay and its own length is zero, so it completes as soon as the delay
// is over. It starts with no target, so kill() for an object passes over it.
Tween& Tweens::delayedCall(double delay, std::function<void()> fn) {
    auto& t = adopt(std::make_unique<IdleTween>(*this, 0.0));
    t.setDelay(delay).onComplete(std::move(fn));
    return t;
}

TweenSequence& Tweens::sequence() {
    return adopt(std::make_unique<TweenSequence>(*this));
}

int Tweens::kill(GameObject& target, bool complete) {
    int n = 0;
    // Walks by index and reads the size each time, because a completion callback may add tweens
    // and move the list's storage. Ended tweens keep their slots until the next sweep.
    for (size_t i = 0; i < active_.size(); ++i) {
        Tween* t = active_[i].get();
        if (!t || !t->isActive()) continue;
        bool hit = std::any_of(t->targets().begin(), t->targets().end(),
                               [&](const TweenTarget& tt) { return tt.is(target); });
        if (!hit) continue;
        ++n;
        if (complete)
            t->complete();
        else
            t->kill();
    }
    return n;
}

void Tweens::killAll() {
    for (auto& t : active_)
        if (t) t->kill();
}

// Skips the holes left by release() and tweens that have ended but are not yet swept. A sequence
// counts as one, whatever its members.
size_t Tweens::activeCount() const {
    return static_cast<size_t>(
        std::count_if(active_.begin(), active_.end(), [](auto& t) { return t && t->isActive(); }));
}

void Tweens::animatedTargets(std::vector<const Component*>& out) const {
    // Clearing keeps the capacity, so a list reused each frame soon stops allocating.
    out.clear();
    for (const auto& t : active_) {
        if (!t || !t->isActive()) continue;
        for (const TweenTarget& tt : t->targets())
            if (const Component* c = tt.component.get()) out.push_back(c);
    }
    // Ordered by address for binary search. A component moved by two tweens appears twice, and
    // targets given only as an object are absent.
    std::sort(out.begin(), out.end());
}

void Tweens::afterRoutines(Engine& engine) {
    double dt = engine.time().deltaTime;
    double realDt = engine.time().unscaledDeltaTime;
    // Tweens made by callbacks during this pass wait for the next frame.
    updating_ = true;
    // n is fixed before the loop, so tweens appended by callbacks are left for the next frame.
    // Indexing survives the reallocation such an append can cause.
    for (size_t i = 0, n = active_.size(); i < n; ++i) {
        Tween* t = active_[i].get();
        if (t && t->isActive()) t->advance(t->unscaled_ ? realDt : dt);
    }
    updating_ = false;
    // Ended tweens and holes go only now, when no tween is on the call stack and no index is in
    // use.
    std::erase_if(active_, [](auto& t) { return !t || !t->isActive(); });
}

void Tweens::sceneUnloading(Engine&) {
    // Killed rather than completed, so completion callbacks do not run against a scene that is
    // going away.
    for (auto& t : active_)
        if (t && t->isActive() && !t->survivesLoad()) t->kill();
    if (updating_) return;  // a callback loaded a scene: the pass sweeps them
    std::erase_if(active_, [](auto& t) { return !t || !t->isActive(); });
}

Tweens& addTweens(Engine& engine) {
    // A repeated call hands back the scheduler already there, with its running tweens and default
    // ease intact.
    if (Tweens* existing = engine.system<Tweens>()) return *existing;
    return EngineHost(engine).addSystem(std::make_unique<Tweens>(engine));
}

}  // namespace hewn
