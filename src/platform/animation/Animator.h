// Plays an animation controller on its object: parameters set by game code pick the state, the
// state's clip runs at its speed (times a float parameter when it names one), and clip events
// call the named operation on the object's components (the cutting clip's strike reaches
// `hitno`). The renderer poses figures from the state's clip and time.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationController.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hewn {

class Animator : public Component {
  public:
    std::string controller;  // resource name, "animators/Character"
    float speed = 1;         // multiplies every state's speed

    static void reflect(FieldTable<Animator>& t) {
        t.resource("controller", &Animator::controller).field("speed", &Animator::speed);
    }
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Parameters by name. An unknown name is reported once and otherwise ignored.
    void setBool(std::string_view name, bool value);
    void setFloat(std::string_view name, float value);
    // Stays set until a transition that tests it is taken.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getBool(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // "" without a controller.
    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const { return currentStateName() == name; }
    const AnimationClip* currentClip() const;
    // Seconds in the current state, at the state's speed.
    float stateTime() const { return static_cast<float>(time_); }
    // Clip lengths played in this state: 2.25 is a quarter into the third loop.
    float normalizedTime() const;
    // Where the clip is, in seconds: wrapped for a loop, held at the end otherwise.
    float clipTime() const;
    // While a transition cross-fades: the state it leaves and that state's clip time, and the
    // weight of the current state (1 once the fade is over, or without one).
    const std::string& previousStateName() const;
    float previousClipTime() const;
    float blendWeight() const;

    // Jumps to a state at once, from its start.
    void play(std::string_view state);
    void setController(std::shared_ptr<const AnimationController> c);
    const AnimationController* controllerData() const { return controller_.get(); }
    // Called with each event's operation name, after the object's components.
    void addEventListener(std::function<void(const std::string&)> fn);

    // One step: at most one transition, then time, firing the events passed. The animation
    // system calls it once a frame, after the tweens.
    void advance(double dt);

  private:
    bool ensureController() const;
    int parameter(std::string_view name, AnimatorParameterType type, const char* what) const;
    void enter(int state, float blend);
    bool conditionsHold(const AnimatorTransition& t) const;
    void takeTransition();
    float stateSpeed() const;
    void fireEvents(double from, double to);
    void fire(const std::string& operation, const std::string& clip);
    std::string where() const;

    mutable std::shared_ptr<const AnimationController> controller_;
    mutable std::string triedName_;
    std::vector<float> values_;  // by parameter; bools and triggers as 0 or 1
    int state_ = -1;
    double time_ = 0;
    int previous_ = -1;
    double previousTime_ = 0;
    float blendLength_ = 0, blendElapsed_ = 0;
    unsigned entries_ = 0;  // grows with every state entry
    std::vector<std::function<void(const std::string&)>> listeners_;
    mutable std::set<std::string, std::less<>> warned_;
    std::vector<std::pair<std::string, std::vector<const OperationInfo*>>> receivers_;
};

}  // namespace hewn
