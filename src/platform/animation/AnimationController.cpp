// Reading animation controller files, strictly: the first problem names the file and field.
#include "platform/animation/AnimationController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>  // reading is private to this file
#include <set>

#include "platform/content/JsonReader.h"
#include "platform/content/Resources.h"

namespace hewn {
namespace {

using json = nlohmann::json;

// Turns the JSON text of an animation controller into a finished AnimationController, or throws a
// LoadError at the first problem met. Parsing goes through parameters, clips, states and then
// transitions, and this order matters: each step turns names into indices of the lists filled
// before it. A Reader holds the file name and does the checked field access, so the section
// functions hold mainly the rules of their own section. The index lookups at the end of the file
// serve both to resolve names and to detect duplicates while the lists grow.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Never returns, so callers may use a value straight after the check that guards it, without
    // an else branch.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw LoadError(file_ + ": field '" + field + "': " + what);
    }
    // Expects an object, since keys can't be read from other JSON values; callers test is_object()
    // first. An empty `at` means the top level, where the key is reported alone. With at =
    // "clips[0]", a stray key "lop" is reported as "clips[0].lop".
    void onlyKeys(const json& o, const std::string& at,
                  std::initializer_list<const char*> keys) const {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const char* k) { return it.key() == k; }))
                fail(at.empty() ? it.key() : at + "." + it.key(), "unknown field");
    }
    const json& object(const json& parent, const std::string& key, const std::string& at) const {
        if (!parent.contains(key)) fail(at, "missing");
        const json& v = parent[key];
        if (!v.is_object()) fail(at, "expected an object");
        return v;
    }
    // The result points into the parsed document, so it lives only as long as that does. Null
    // means an optional list was left out; with `required` set it is never null, which lets
    // callers dereference it at once. An empty list is passed on, and callers that need entries
    // check for that themselves.
    const json* list(const json& parent, const std::string& key, const std::string& at,
                     bool required) const {
        if (!parent.contains(key)) {
            if (required) fail(at, "missing");
            return nullptr;
        }
        const json& v = parent[key];
        if (!v.is_array()) fail(at, "expected a list");
        return &v;
    }
    std::string text(const json& o, const std::string& key, const std::string& at) const {
        // Indexing a const JSON object with an absent key is undefined, so presence is tested
        // before any o[key].
        if (!o.contains(key)) fail(at, "missing");
        // An empty string is refused as well as a wrong type, so no name in the controller can be
        // empty.
        if (!o[key].is_string() || o[key].get<std::string>().empty()) fail(at, "expected a name");
        return o[key].get<std::string>();
    }
    // An absent field gives an empty optional rather than an error, so each caller decides whether
    // that means a default, a "missing" failure or a meaning of its own.
    std::optional<float> number(const json& o, const std::string& key,
                                const std::string& at) const {
        if (!o.contains(key)) return std::nullopt;
        if (!o[key].is_number()) fail(at, "expected a number");
        float v = o[key].get<float>();
        // Tested after narrowing to float: a value such as 1e39 is a valid JSON number but too
        // large for a float. The range checks in the callers can then rely on never seeing
        // infinity or NaN.
        if (!std::isfinite(v)) fail(at, "expected a finite number");
        return v;
    }
    std::optional<bool> flag(const json& o, const std::string& key, const std::string& at) const {
        if (!o.contains(key)) return std::nullopt;
        if (!o[key].is_boolean()) fail(at, "expected true or false");
        return o[key].get<bool>();
    }

  private:
    std::string file_;
};

// Builds the field path used in messages: at("clips", 2, "name") gives "clips[2].name". Calls nest
// for inner lists, so at(at("transitions", 1, "when"), 0) gives "transitions[1].when[0]".
std::string at(const std::string& list, size_t i, const char* field = nullptr) {
    std::string s = list + "[" + std::to_string(i) + "]";
    return field ? s + "." + field : s;
}

void readParameters(const Reader& r, const json& doc, AnimationController& c) {
    const json* list = r.list(doc, "parameters", "parameters", false);
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& p = (*list)[i];
        if (!p.is_object()) r.fail(at("parameters", i), "expected an object");
        r.onlyKeys(p, at("parameters", i), {"name", "type", "default"});
        AnimatorParameter out;
        out.name = r.text(p, "name", at("parameters", i, "name"));
        // The new entry isn't in the list yet, so a hit can only be an earlier parameter with the
        // same name. Clips and states use the same test.
        if (c.parameterIndex(out.name) >= 0)
            r.fail(at("parameters", i, "name"), "a second parameter named '" + out.name + "'");
        std::string type = r.text(p, "type", at("parameters", i, "type"));
        if (type == "bool") {
            out.type = AnimatorParameterType::Bool;
            out.defaultBool = r.flag(p, "default", at("parameters", i, "default")).value_or(false);
        } else if (type == "float") {
            out.type = AnimatorParameterType::Float;
            out.defaultFloat = r.number(p, "default", at("parameters", i, "default")).value_or(0);
        } else if (type == "trigger") {
            out.type = AnimatorParameterType::Trigger;
            // Refused even if the value is false, because the key itself has no meaning for a
            // trigger.
            if (p.contains("default"))
                r.fail(at("parameters", i, "default"), "a trigger has no default");
        } else {
            r.fail(at("parameters", i, "type"), "'" + type + "' is not bool, float or trigger");
        }
        c.parameters.push_back(std::move(out));
    }
}

void readClips(const Reader& r, const json& doc, AnimationController& c) {
    const json& list = *r.list(doc, "clips", "clips", true);
    if (list.empty()) r.fail("clips", "needs at least one clip");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& j = list[i];
        if (!j.is_object()) r.fail(at("clips", i), "expected an object");
        r.onlyKeys(j, at("clips", i), {"name", "length", "loop", "events"});
        AnimationClip clip;
        clip.name = r.text(j, "name", at("clips", i, "name"));
        if (c.clipIndex(clip.name) >= 0)
            r.fail(at("clips", i, "name"), "a second clip named '" + clip.name + "'");
        auto length = r.number(j, "length", at("clips", i, "length"));
        if (!length) r.fail(at("clips", i, "length"), "missing");
        // Zero and negative lengths get their own message; the next check catches lengths that are
        // positive but below the minimum.
        if (*length <= 0) r.fail(at("clips", i, "length"), "must be more than 0 seconds");
        if (*length < kMinClipLength)
            r.fail(at("clips", i, "length"), "too short: a clip lasts at least 0.01 seconds");
        clip.length = *length;
        clip.loop = r.flag(j, "loop", at("clips", i, "loop")).value_or(false);
        if (const json* events = r.list(j, "events", at("clips", i, "events"), false)) {
            std::string base = at("clips", i, "events");
            for (size_t k = 0; k < events->size(); ++k) {
                const json& e = (*events)[k];
                if (!e.is_object()) r.fail(at(base, k), "expected an object");
                r.onlyKeys(e, at(base, k), {"time", "call"});
                AnimationEvent ev;
                auto time = r.number(e, "time", at(base, k, "time"));
                if (!time) r.fail(at(base, k, "time"), "missing");
                // Both ends count as inside: a clip of 2 seconds accepts events at 0 and at 2. The
                // clip's length must already be set here.
                if (*time < 0 || *time > clip.length)
                    r.fail(at(base, k, "time"),
                           "must lie within the clip (0 to " + std::to_string(clip.length) + " s)");
                ev.time = *time;
                ev.operation = r.text(e, "call", at(base, k, "call"));
                clip.events.push_back(std::move(ev));
            }
            // Puts events in time order however the file lists them. The sort is stable, so events
            // with equal times keep their file order.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](auto& a, auto& b) { return a.time < b.time; });
        }
        c.clips.push_back(std::move(clip));
    }
}

void readStates(const Reader& r, const json& doc, AnimationController& c) {
    const json& list = *r.list(doc, "states", "states", true);
    if (list.empty()) r.fail("states", "needs at least one state");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& j = list[i];
        if (!j.is_object()) r.fail(at("states", i), "expected an object");
        r.onlyKeys(j, at("states", i), {"name", "clip", "speed", "speedParameter"});
        AnimatorState s;
        s.name = r.text(j, "name", at("states", i, "name"));
        // "any" is reserved because a transition's "from" uses it as a wildcard; a state with that
        // name could never be told apart from it.
        if (s.name == "any")
            r.fail(at("states", i, "name"), "'any' names every state in transitions");
        if (c.stateIndex(s.name) >= 0)
            r.fail(at("states", i, "name"), "a second state named '" + s.name + "'");
        std::string clip = r.text(j, "clip", at("states", i, "clip"));
        s.clip = c.clipIndex(clip);
        if (s.clip < 0) r.fail(at("states", i, "clip"), "no clip named '" + clip + "'");
        // Speed defaults to 1. Zero is accepted; only negative values and those above the maximum
        // are refused.
        s.speed = r.number(j, "speed", at("states", i, "speed")).value_or(1);
        if (s.speed < 0) r.fail(at("states", i, "speed"), "must not be negative");
        if (s.speed > kMaxAnimatorSpeed) r.fail(at("states", i, "speed"), "must be at most 100");
        if (j.contains("speedParameter")) {
            std::string p = r.text(j, "speedParameter", at("states", i, "speedParameter"));
            s.speedParameter = c.parameterIndex(p);
            // The negative index must be tested first, since the cast and lookup after it need a
            // valid one. A bool or trigger with the right name fails with the same message as an
            // unknown name.
            if (s.speedParameter < 0 || c.parameters[static_cast<size_t>(s.speedParameter)].type !=
                                            AnimatorParameterType::Float)
                r.fail(at("states", i, "speedParameter"), "no float parameter named '" + p + "'");
        }
        c.states.push_back(std::move(s));
    }
    // Read after the loop so that it may name a state anywhere in the list. When omitted,
    // defaultState keeps the value the controller was created with.
    if (doc.contains("defaultState")) {
        std::string name = r.text(doc, "defaultState", "defaultState");
        c.defaultState = c.stateIndex(name);
        if (c.defaultState < 0) r.fail("defaultState", "no state named '" + name + "'");
    }
}

// Resolves the parameter first, because its type decides which of the other keys are allowed.
// `where` is the path of this condition, such as "transitions[1].when[0]".
AnimatorCondition readCondition(const Reader& r, const json& j, const std::string& where,
                                const AnimationController& c) {
    if (!j.is_object()) r.fail(where, "expected an object");
    r.onlyKeys(j, where, {"param", "is", "above", "below"});
    std::string name = r.text(j, "param", where + ".param");
    AnimatorCondition out;
    out.parameter = c.parameterIndex(name);
    if (out.parameter < 0) r.fail(where + ".param", "no parameter named '" + name + "'");
    switch (c.parameters[static_cast<size_t>(out.parameter)].type) {
        case AnimatorParameterType::Bool:
            if (j.contains("above") || j.contains("below"))
                r.fail(where, "'" + name + "' is a bool: use \"is\": true or false");
            // "is" may be left out and then means true, so {"param": "run"} on a bool asks for run
            // to be true.
            out.mode = r.flag(j, "is", where + ".is").value_or(true) ? ConditionMode::True
                                                                     : ConditionMode::False;
            break;
        case AnimatorParameterType::Float: {
            auto above = r.number(j, "above", where + ".above");
            auto below = r.number(j, "below", where + ".below");
            // Equal has_value() results mean that both bounds or neither were given, and both
            // cases are refused. A range therefore takes two conditions on the same parameter, one
            // with "above" and one with "below".
            if (j.contains("is") || above.has_value() == below.has_value())
                r.fail(where, "'" + name + "' is a float: give one of \"above\" or \"below\"");
            out.mode = above ? ConditionMode::Greater : ConditionMode::Less;
            out.threshold = above ? *above : *below;
            break;
        }
        case AnimatorParameterType::Trigger:
            if (j.contains("is") || j.contains("above") || j.contains("below"))
                r.fail(where, "'" + name + "' is a trigger: name it alone");
            out.mode = ConditionMode::Trigger;
            break;
    }
    return out;
}

// Needs the parameters and states to be complete, since transitions store indices into both.
void readTransitions(const Reader& r, const json& doc, AnimationController& c) {
    const json* list = r.list(doc, "transitions", "transitions", false);
    if (!list) return;
    // Transitions are collected in two groups so that those from "any" can be placed ahead of the
    // rest.
    std::vector<AnimatorTransition> any, fromState;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& j = (*list)[i];
        if (!j.is_object()) r.fail(at("transitions", i), "expected an object");
        r.onlyKeys(j, at("transitions", i), {"from", "to", "when", "exitTime", "blend", "toSelf"});
        AnimatorTransition t;
        std::string from = r.text(j, "from", at("transitions", i, "from"));
        // For "any", `from` keeps its initial value, and the grouping at the end of the loop
        // recognises such a transition by a negative `from`.
        if (from != "any") {
            t.from = c.stateIndex(from);
            if (t.from < 0)
                r.fail(at("transitions", i, "from"), "no state named '" + from + "' (or 'any')");
        }
        std::string to = r.text(j, "to", at("transitions", i, "to"));
        t.to = c.stateIndex(to);
        // "any" gets no special treatment as a target: no state can have that name, so it fails
        // here as unknown.
        if (t.to < 0) r.fail(at("transitions", i, "to"), "no state named '" + to + "'");
        if (const json* when = r.list(j, "when", at("transitions", i, "when"), false))
            for (size_t k = 0; k < when->size(); ++k)
                t.conditions.push_back(
                    readCondition(r, (*when)[k], at(at("transitions", i, "when"), k), c));
        // Left empty when absent, which differs from 0: an exit time of 0 is a real value and
        // satisfies the check below.
        t.exitTime = r.number(j, "exitTime", at("transitions", i, "exitTime"));
        if (t.exitTime && *t.exitTime < 0)
            r.fail(at("transitions", i, "exitTime"), "must not be negative");
        t.blend = r.number(j, "blend", at("transitions", i, "blend")).value_or(0);
        if (t.blend < 0) r.fail(at("transitions", i, "blend"), "must not be negative");
        t.toSelf = r.flag(j, "toSelf", at("transitions", i, "toSelf")).value_or(false);
        // An empty "when" list counts as no conditions, so it needs an exit time just as a missing
        // list does.
        if (t.conditions.empty() && !t.exitTime)
            r.fail(at("transitions", i),
                   "needs conditions (\"when\") or an exit time, or it fires at once");
        (t.from < 0 ? any : fromState).push_back(std::move(t));
    }
    // Within each group the file order is kept. A file listing idle, any A, run, any B ends up as
    // any A, any B, idle, run, so an index into this list need not match the position shown in an
    // error message.
    c.transitions = std::move(any);
    c.transitions.insert(c.transitions.end(), fromState.begin(), fromState.end());
}

}  // namespace

// Either returns a complete controller or throws; a failure part-way leaves nothing half-read for
// the caller. The result is const, so the indices stored in states and transitions can't be upset
// by later changes to the lists.
std::shared_ptr<const AnimationController> AnimationController::parse(std::string_view text,
                                                                      const std::string& file) {
    std::string why;
    json doc = readJson(text, why);
    // A discarded document means the text wasn't accepted as JSON; `why` then carries the reason,
    // and no field path exists yet to name.
    if (doc.is_discarded()) throw LoadError(file + ": " + why);
    if (!doc.is_object()) throw LoadError(file + ": expected an object");
    Reader r(file);
    r.onlyKeys(doc, "", {"parameters", "clips", "states", "defaultState", "transitions"});
    auto c = std::make_shared<AnimationController>();
    c->file = file;
    readParameters(r, doc, *c);
    readClips(r, doc, *c);
    readStates(r, doc, *c);
    readTransitions(r, doc, *c);
    return c;
}

// Only fetches the text and works out the file name for messages; all checking is left to parse().
std::shared_ptr<const AnimationController> AnimationController::load(Resources& resources,
                                                                     std::string_view name) {
    std::string text = resources.loadText(name);
    return parse(text, Resources::fileOf(name));
}

// An exact, case-sensitive search that returns -1 when nothing matches. Names are unique once
// parsing has passed, so the first match is the only one. During parsing it sees just the entries
// added so far.
int AnimationController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationController::clipIndex(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace hewn
