// A timeline of tweens: appended ones run one after another, joined ones together with the one
// before, inserted ones at a given time. Members start up when the timeline reaches them, so a
// tween appended after a move starts from where that move ended.
#pragma once

#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace hewn {

class TweenSequence : public Tween {
  public:
    explicit TweenSequence(Tweens& owner) : Tween(owner) {}

    // A tween goes into one sequence, before its first update; it then belongs to the sequence.
    // Its own delay shifts it along the timeline.
    TweenSequence& append(Tween& t);
    TweenSequence& join(Tween& t);
    TweenSequence& insert(double at, Tween& t);
    TweenSequence& appendInterval(double seconds);
    TweenSequence& appendCallback(std::function<void()> fn);
    TweenSequence& insertCallback(double at, std::function<void()> fn);

    // The common settings, returning the sequence for chaining.
    TweenSequence& setDelay(double s) {
        Tween::setDelay(s);
        return *this;
    }
    TweenSequence& onComplete(std::function<void()> fn) {
        Tween::onComplete(std::move(fn));
        return *this;
    }
    TweenSequence& setUnscaled(bool u = true) {
        Tween::setUnscaled(u);
        return *this;
    }
    TweenSequence& link(GameObject& o) {
        Tween::link(o);
        return *this;
    }
    TweenSequence& link(Component& c) {
        Tween::link(c);
        return *this;
    }

    double duration() const override { return duration_; }
    size_t size() const { return members_.size(); }

  protected:
    void evaluate(double t) override;
    bool alive() const override;
    bool survivesLoad() const override;

  private:
    struct Member {
        double start;
        std::unique_ptr<Tween> tween;
    };
    bool place(Tween& t, double at);
    void placeOwned(std::unique_ptr<Tween> t, double at);

    std::vector<Member> members_;  // by start time; equal starts keep their order
    double lastStart_ = 0;
    double duration_ = 0;
};

}  // namespace hewn
