// The tween scheduler: creates tweens and sequences and advances them once a frame, after the
// routines. A tween made before that point gets its first update in the same frame; one made by
// a tween callback starts in the next frame. Duration 0 applies at the next update.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSequence.h"

namespace hewn {

class CanvasGroup;
class Engine;
class Image;
class Transform;
class UiGraphic;

class Tweens : public EngineSystem {
  public:
    // Room for a busy frame's tweens from the start: no growth in a frame.
    explicit Tweens(Engine& engine) : engine_(engine) { active_.reserve(256); }
    ~Tweens() override;

    // The engine's tweens; throws std::logic_error when addTweens was never called.
    static Tweens& of(Engine& engine);

    // Transforms. Moves do not snap to whole units unless asked; rotations go the shortest way
    // on each Euler angle.
    Tween& move(Transform& t, Vec3 to, float duration, bool snapping = false);
    Tween& moveLocal(Transform& t, Vec3 to, float duration, bool snapping = false);
    Tween& moveX(Transform& t, float to, float duration);
    Tween& moveY(Transform& t, float to, float duration);
    Tween& moveZ(Transform& t, float to, float duration);
    Tween& moveLocalX(Transform& t, float to, float duration);
    Tween& moveLocalY(Transform& t, float to, float duration);
    Tween& moveLocalZ(Transform& t, float to, float duration);
    Tween& rotate(Transform& t, Vec3 euler, float duration);
    Tween& rotateLocal(Transform& t, Vec3 euler, float duration);
    Tween& scale(Transform& t, Vec3 to, float duration);
    Tween& scale(Transform& t, float to, float duration) {
        return scale(t, Vec3{to, to, to}, duration);
    }
    // Swings the local scale by `punch` and back, vibrato swings a second, each weaker; an
    // elasticity of 1 swings as far back as forth, 0 not past the start. Ends where it began.
    Tween& punchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                      float elasticity = 1);
    Tween& punchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1);
    // Shakes the local position by up to `strength` in random directions, vibrato shakes a
    // second, each turned by up to `randomness` degrees from the reverse of the last; fading out
    // shrinks them toward the end. Ends where it began.
    Tween& shakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                         float randomness = 90, bool snapping = false, bool fadeOut = true);

    // UI.
    Tween& fade(CanvasGroup& g, float alpha, float duration);
    Tween& fade(UiGraphic& g, float alpha, float duration);
    Tween& color(UiGraphic& g, Color to, float duration);
    Tween& fillAmount(Image& image, float to, float duration);

    // Any value through a getter and a setter, for the target's lifetime only: the tween ends
    // quietly once the target is destroyed and the functions are never called after that.
    Tween& to(std::function<float()> get, std::function<void(float)> set, float to, float duration,
              TweenTarget target);
    Tween& to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration,
              TweenTarget target);
    Tween& to(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration,
              TweenTarget target);
    // Calls fn after `delay` seconds (a tween with nothing to animate).
    Tween& delayedCall(double delay, std::function<void()> fn);

    TweenSequence& sequence();

    // Kills the top-level tweens whose target is this object (or a component on it); with
    // complete, they jump to their end first. Returns how many.
    int kill(GameObject& target, bool complete = false);
    void killAll();
    size_t activeCount() const;
    // The targets of every running top-level tween, sorted, into the caller's list: what a
    // caller asking of hundreds of components a frame whether a tween moves them searches.
    void animatedTargets(std::vector<const Component*>& out) const;

    // The easing of tweens that set none. Out-quad: quick start, soft landing.
    void setDefaultEase(Ease e) { defaultEase_ = e; }
    Ease defaultEase() const { return defaultEase_; }

    void afterRoutines(Engine&) override;
    // Tweens on objects that do not survive the load end with them; so do target-less ones,
    // whose callbacks would reach into the old scene.
    void sceneUnloading(Engine&) override;
    int order() const override { return 0; }

    Engine& engine() const { return engine_; }
    // Runs a callback; an exception is reported on the log instead of ending the frame.
    void guard(const char* what, const std::function<void()>& fn);

  private:
    friend class TweenSequence;
    template <class T>
    T& adopt(std::unique_ptr<T> t);
    std::unique_ptr<Tween> release(Tween& t);
    void checkTarget(const TweenTarget& target);

    Engine& engine_;
    std::vector<std::unique_ptr<Tween>> active_;
    Ease defaultEase_ = Ease::OutQuad;
    bool updating_ = false;
};

}  // namespace hewn
