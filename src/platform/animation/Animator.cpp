// Animator: parameters, transitions, clip time and clip events.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "platform/animation/AnimatorSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace hewn {
namespace {

// Game code writes parameter values by name and nothing moves until advance(), which picks at most
// one transition from those values, moves the state's time on and fires the clip events passed
// over. The controller is loaded on first need by ensureController(), and setController() resets
// all playback state for it. States, clips and parameters are held as indices into that
// controller, so they mean nothing without it. Each state entry raises entries_, which is how
// fireEvents() notices that an event it fired has moved the animator elsewhere.
const std::string kNone;

// These words appear in the warnings and also form part of the warned_ keys in parameter().
const char* kindOf(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace

// Walks up the parents, putting each name in front, so a Door inside Cabin gives "Cabin/Door:
// component Animator".
std::string Animator::where() const {
    std::string path = gameObject().name();
    for (const Transform* t = transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path + ": component Animator";
}

void Animator::awake() {
    ensureController();
}

// Without a system the warning is given once; addAnimation() picks up animators that were enabled
// before it ran.
void Animator::onEnable() {
    if (AnimatorSystem* s = engine().system<AnimatorSystem>())
        s->add(*this);
    else if (warned_.insert("#system").second)
        engine().log().warning(where() + ": no animation system, the animator stays still");
}

// An event may disable an animator while the system is walking its list; remove() only empties the
// slot, so the walk's indices stay valid.
void Animator::onDisable() {
    if (AnimatorSystem* s = engine().system<AnimatorSystem>()) s->remove(*this);
}

// Const because getters such as getBool() may be the first to need the controller, which is why
// the members it touches are mutable or reached through a cast.
bool Animator::ensureController() const {
    if (controller_) return true;
    // Code may still name or hand one over; a name that failed is not read again.
    if (controller.empty() || controller == triedName_) return false;
    // Recorded before the load, so a name that throws is remembered too and does not log an error
    // on every call. Setting a different name allows another try.
    triedName_ = controller;
    try {
        AnimatorSystem* s = engine().system<AnimatorSystem>();
        // Through the system, animators naming the same controller share one parsed copy; without
        // it this animator loads its own.
        auto c = s ? s->controller(engine(), controller)
                   : AnimationController::load(engine().resources(), controller);
        const_cast<Animator*>(this)->setController(std::move(c));
    } catch (const std::exception& e) {
        engine().log().error(where() + ": field 'controller': " + e.what());
    }
    return controller_ != nullptr;
}

// Null is allowed and leaves the animator without a state. Listeners and the record of warnings
// already given survive the change.
void Animator::setController(std::shared_ptr<const AnimationController> c) {
    controller_ = std::move(c);
    ++entries_;  // events still being fired belong to the old controller
    receivers_.clear();
    values_.clear();
    // The old indices belong to the old controller; cleared before enter(), they cannot become the
    // state being faded from.
    state_ = previous_ = -1;
    if (!controller_) return;
    // One value per parameter in the controller's order, so a parameter's index is also its index
    // in values_.
    for (const AnimatorParameter& p : controller_->parameters)
        values_.push_back(p.type == AnimatorParameterType::Float ? p.defaultFloat
                                                                 : (p.defaultBool ? 1.0f : 0.0f));
    enter(controller_->defaultState, 0);
}

// Returns the index, or -1 for a missing controller, an unknown name or the wrong type; setters
// then do nothing and getters give false or 0.
int Animator::parameter(std::string_view name, AnimatorParameterType type, const char* what) const {
    if (!ensureController()) {
        // Only an empty name is reported here, since a failed load has already been logged by
        // ensureController().
        if (controller.empty() && warned_.insert("#controller").second)
            engine().log().warning(where() + ": field 'controller': no controller named");
        return -1;
    }
    int i = controller_->parameterIndex(name);
    if (i >= 0 && controller_->parameters[static_cast<size_t>(i)].type == type) return i;
    // The caller is not part of the key: setBool and getBool on the same bad name warn once
    // between them, while asking for it as a float warns again.
    std::string key = std::string(name) + ":" + kindOf(type);
    if (warned_.insert(key).second) {
        std::string why = i < 0 ? "has no parameter '" + std::string(name) + "'"
                                : "parameter '" + std::string(name) + "' is a " +
                                      kindOf(controller_->parameters[static_cast<size_t>(i)].type) +
                                      ", not a " + kindOf(type);
        engine().log().warning(where() + ": " + what + ": " + controller_->file + " " + why);
    }
    return -1;
}

void Animator::setBool(std::string_view name, bool value) {
    int i = parameter(name, AnimatorParameterType::Bool, "setBool");
    if (i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

void Animator::setFloat(std::string_view name, float value) {
    int i = parameter(name, AnimatorParameterType::Float, "setFloat");
    if (i >= 0) values_[static_cast<size_t>(i)] = value;
}

void Animator::setTrigger(std::string_view name) {
    int i = parameter(name, AnimatorParameterType::Trigger, "setTrigger");
    if (i >= 0) values_[static_cast<size_t>(i)] = 1;
}

void Animator::resetTrigger(std::string_view name) {
    int i = parameter(name, AnimatorParameterType::Trigger, "resetTrigger");
    if (i >= 0) values_[static_cast<size_t>(i)] = 0;
}

bool Animator::getBool(std::string_view name) const {
    int i = parameter(name, AnimatorParameterType::Bool, "getBool");
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

float Animator::getFloat(std::string_view name) const {
    int i = parameter(name, AnimatorParameterType::Float, "getFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

bool Animator::hasParameter(std::string_view name) const {
    return ensureController() && controller_->parameterIndex(name) >= 0;
}

// Returns a reference, so the empty answer has to be an object that outlives the call, which kNone
// is.
const std::string& Animator::currentStateName() const {
    return controller_ && state_ >= 0 ? controller_->states[static_cast<size_t>(state_)].name
                                      : kNone;
}

const AnimationClip* Animator::currentClip() const {
    if (!controller_ || state_ < 0) return nullptr;
    return &controller_
                ->clips[static_cast<size_t>(controller_->states[static_cast<size_t>(state_)].clip)];
}

float Animator::normalizedTime() const {
    const AnimationClip* c = currentClip();
    return c ? static_cast<float>(time_ / c->length) : 0.0f;
}

namespace {
// With a length of 2 and t at 5, a loop gives 1 and any other clip holds at 2.
float clipTimeOf(const AnimationClip& c, double t) {
    if (c.loop) return static_cast<float>(std::fmod(t, static_cast<double>(c.length)));
    return static_cast<float>(std::min(t, static_cast<double>(c.length)));
}
}  // namespace

float Animator::clipTime() const {
    const AnimationClip* c = currentClip();
    return c ? clipTimeOf(*c, time_) : 0.0f;
}

const std::string& Animator::previousStateName() const {
    if (!controller_ || previous_ < 0 || blendWeight() >= 1) return kNone;
    return controller_->states[static_cast<size_t>(previous_)].name;
}

float Animator::previousClipTime() const {
    if (!controller_ || previous_ < 0) return 0;
    const AnimatorState& s = controller_->states[static_cast<size_t>(previous_)];
    return clipTimeOf(controller_->clips[static_cast<size_t>(s.clip)], previousTime_);
}

// A blend of 0.2 seconds with 0.05 elapsed gives 0.25. A zero length means no fade and must not be
// divided by.
float Animator::blendWeight() const {
    return blendLength_ > 0 ? std::clamp(blendElapsed_ / blendLength_, 0.0f, 1.0f) : 1.0f;
}

// Enters with no blend, so a running fade is dropped, and naming the current state restarts it. An
// unknown name leaves playback as it was.
void Animator::play(std::string_view state) {
    if (!ensureController()) return;
    int i = controller_->stateIndex(state);
    if (i < 0) {
        if (warned_.insert("play:" + std::string(state)).second)
            engine().log().warning(where() + ": play: " + controller_->file + " has no state '" +
                                   std::string(state) + "'");
        return;
    }
    enter(i, 0);
}

void Animator::addEventListener(std::function<void(const std::string&)> fn) {
    listeners_.push_back(std::move(fn));
}

// The outgoing state and time must be saved before they are overwritten. If a fade is still
// running, the current state becomes the outgoing one and the older one is forgotten. With no
// state yet there is nothing to fade from, so the blend is ignored.
void Animator::enter(int state, float blend) {
    previous_ = blend > 0 ? state_ : -1;
    previousTime_ = time_;
    blendLength_ = previous_ >= 0 ? blend : 0;
    blendElapsed_ = 0;
    state_ = state;
    time_ = 0;
    ++entries_;
}

// An empty list holds, so a transition may depend on its exit time alone. Triggers are only read
// here; one stays set if another condition fails.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        float v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::True:
            case ConditionMode::Trigger:
                ok = v != 0;
                break;
            case ConditionMode::False:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// The first match in list order wins, and it ends the search, so a chain of transitions takes one
// step per link.
void Animator::takeTransition() {
    for (const AnimatorTransition& t : controller_->transitions) {
        if (t.from >= 0 && t.from != state_) continue;
        // Without this, an any-state transition whose bool stays true would restart its own target
        // every step.
        if (t.from < 0 && t.to == state_ && !t.toSelf) continue;
        // Normalized time is not wrapped, so a looping state that has passed its exit time stays
        // past it.
        if (t.exitTime && normalizedTime() < *t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        // Only the triggers of the transition taken are used up; others wait for their own.
        for (const AnimatorCondition& c : t.conditions)
            if (c.mode == ConditionMode::Trigger) values_[static_cast<size_t>(c.parameter)] = 0;
        enter(t.to, t.blend);
        return;
    }
}

namespace {
// Playback speed within its bounds; a product that is not a number stands still.
float boundedSpeed(float v) {
    // The comparison is false for NaN, zero and negative values alike, so clip time never runs
    // backwards.
    return v > 0 ? std::min(v, kMaxAnimatorSpeed) : 0.0f;
}
// Laps of a looping clip whose events one step may fire; a faster step skips the rest.
constexpr double kMaxLapsPerStep = 4;
}  // namespace

// A state speed of 2, a parameter of 1.5 and an animator speed of 1 give 3; the bound applies to
// the whole product.
float Animator::stateSpeed() const {
    const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
    float k = s.speedParameter >= 0 ? values_[static_cast<size_t>(s.speedParameter)] : 1.0f;
    return boundedSpeed(s.speed * k * speed);
}

// Transitions are judged on the time reached by the previous step, and a state entered here
// receives the whole of dt, so its events at time 0 fire in this same step.
void Animator::advance(double dt) {
    if (!controller_ || state_ < 0) return;
    takeTransition();
    double step = dt * stateSpeed();
    if (previous_ >= 0) {
        const AnimatorState& p = controller_->states[static_cast<size_t>(previous_)];
        float k = p.speedParameter >= 0 ? values_[static_cast<size_t>(p.speedParameter)] : 1.0f;
        previousTime_ += dt * boundedSpeed(p.speed * k * speed);
        // The fade follows the animator's speed but not the states' own, so it still finishes when
        // a state stands still, and it freezes when the animator's speed is 0.
        blendElapsed_ += static_cast<float>(dt * boundedSpeed(speed));
        if (blendElapsed_ >= blendLength_) previous_ = -1;
    }
    double from = time_;
    // Moved on before the events fire, so that a play() called from an event keeps the time it
    // sets.
    time_ += step;
    fireEvents(from, time_);
}

void Animator::fireEvents(double from, double to) {
    const AnimationClip& clip = *currentClip();
    // When time stands still nothing fires, not even an event exactly at the current moment.
    if (clip.events.empty() || to <= from) return;
    double len = clip.length;
    // Every event whose moment lies in [from, to), in time order, across loops.
    std::vector<std::pair<double, const std::string*>> due;
    for (const AnimationEvent& e : clip.events) {
        if (!clip.loop) {
            bool atEnd = e.time >= clip.length && from < len && to >= len;
            if ((e.time >= from && e.time < to) || atEnd) due.emplace_back(e.time, &e.operation);
            continue;
        }
        // Counted in whole laps: adding a tiny length to a large time would never get past it.
        const double start = std::max(from, to - kMaxLapsPerStep * len);
        // The first lap in which this event is not before start. With length 2, an event at 0.5
        // and a step from 3 to 7, k is ceil(1.25) = 2, giving 4.5 and 6.5; 8.5 ends the loop. The
        // max keeps out laps before the clip began.
        const double k = std::max(0.0, std::ceil((start - e.time) / len));
        for (double n = 0; n <= kMaxLapsPerStep; ++n) {
            const double t = e.time + (k + n) * len;
            if (t >= to) break;
            if (t >= start) due.emplace_back(t, &e.operation);
        }
    }
    // The list was built event by event, so laps are still out of order: events at 0.5 and 1 over
    // two laps of length 2 arrive as 0.5, 2.5, 1, 3. Stability keeps clip order for equal times.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    unsigned entry = entries_;
    // The clip reference and the operation pointers in due point into this controller, so it must
    // outlive the loop.
    auto keep = controller_;  // an event may swap the controller
    for (auto& [t, op] : due) {
        fire(*op, clip.name);
        if (entries_ != entry || !isActiveAndEnabled()) return;  // the event moved the animator on
    }
}

// Calls the operation on each live component that has it, then tells the listeners. The search
// through the registered types is done once per operation name and kept in receivers_, even when
// it finds none.
void Animator::fire(const std::string& operation, const std::string& clip) {
    auto it = std::find_if(receivers_.begin(), receivers_.end(),
                           [&](auto& r) { return r.first == operation; });
    if (it == receivers_.end()) {
        std::vector<const OperationInfo*> ops;
        for (auto& type : engine().registry().types())
            if (const OperationInfo* op = type->operation(operation)) ops.push_back(op);
        receivers_.emplace_back(operation, std::move(ops));
        it = receivers_.end() - 1;
    }
    // By index: an event may fire another, whose first use of an operation grows the list.
    const size_t receiver = static_cast<size_t>(it - receivers_.begin());
    // The components as the event starts, on the stack for the usual handful.
    constexpr size_t kInline = 16;
    std::array<Component*, kInline> near{};
    std::vector<Component*> far;
    size_t count = 0;
    // Taken as a snapshot because an operation may add components while the calls run; those added
    // are not called for this event.
    for (auto& c : gameObject().components()) {
        if (c->destroyed()) continue;
        if (count < kInline) {
            near[count] = c.get();
        } else {
            // The seventeenth component moves the first sixteen over, so far then holds the
            // complete list in order.
            if (far.empty()) far.assign(near.begin(), near.end());
            far.push_back(c.get());
        }
        ++count;
    }
    Component* const* targets = count <= kInline ? near.data() : far.data();
    bool reached = false;
    for (size_t t = 0; t < count; ++t) {
        Component* c = targets[t];
        for (size_t k = 0; k < receivers_[receiver].second.size(); ++k) {
            const OperationInfo* op = receivers_[receiver].second[k];
            bool called = false;
            try {
                called = op->call(c, {});
            } catch (const std::exception& e) {
                engine().log().error(where() + ": event '" + operation + "': " + e.what());
                // A throwing operation did reach its component, so no further operation is tried
                // on it and the warning below is not given.
                called = true;
            }
            if (called) {
                reached = true;
                break;
            }
        }
    }
    if (!listeners_.empty()) {
        // Copied because a listener may add another, which would change the list during the walk;
        // the new one hears the next event.
        auto listeners = listeners_;
        for (auto& l : listeners) {
            reached = true;
            l(operation);
        }
    }
    // Keyed by operation alone, so the same operation in another clip does not warn again. A
    // listener counts as a receiver.
    if (!reached && warned_.insert("event:" + operation).second)
        engine().log().warning(where() + ": event '" + operation + "' of clip '" + clip +
                               "' reaches no component");
}

}  // namespace hewn
