// An animation controller read from a data file (assets/animators/*.json): parameters, clips
// with their timing and events, states and the transitions between them. See
// assets/animators/README.md for the format.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hewn {

class Resources;

enum class AnimatorParameterType { Bool, Float, Trigger };

// The shortest clip and the fastest playback (state, parameter and animator speeds together):
// past them one frame would run a clip's events thousands of times.
constexpr float kMinClipLength = 0.01f;
constexpr float kMaxAnimatorSpeed = 100;

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    bool defaultBool = false;
};

// At `time` seconds into the clip, `operation` is called on the animated object's components.
struct AnimationEvent {
    float time = 0;
    std::string operation;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    std::vector<AnimationEvent> events;  // by time
};

struct AnimatorState {
    std::string name;
    int clip = -1;
    float speed = 1;
    int speedParameter = -1;  // a float parameter the speed is multiplied by, or -1
};

enum class ConditionMode { True, False, Greater, Less, Trigger };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::True;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;  // all must hold
    std::optional<float> exitTime;              // normalized time the source state must reach
    float blend = 0;                            // seconds of cross-fade, for drawing
    bool toSelf = false;                        // an any-state transition may restart its target
};

class AnimationController {
  public:
    // Throws LoadError("<file>: field '<path>': <what>") for the first problem found.
    static std::shared_ptr<const AnimationController> parse(std::string_view json,
                                                            const std::string& file);
    // "animators/Character" is assets/animators/Character.json. Throws LoadError.
    static std::shared_ptr<const AnimationController> load(Resources& resources,
                                                           std::string_view name);

    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // any-state ones first, then in file order
    int defaultState = 0;

    int parameterIndex(std::string_view name) const;
    int stateIndex(std::string_view name) const;
    int clipIndex(std::string_view name) const;
};

}  // namespace hewn
