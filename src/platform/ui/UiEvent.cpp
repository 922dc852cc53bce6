// UI events: data calls bound once, then invoked with the listeners.
#include "platform/ui/UiEvent.h"

#include <exception>

#include "platform/core/Engine.h"

namespace hewn {

// Turns parallel lists of call texts and targets into ready calls, then runs them and the code
// listeners on invoke. bind keeps only calls that parse and have a target, so calls_ can be
// shorter than the list in the data. Binding again replaces the data calls but leaves the
// listeners in place. Failures during invoke are logged under the label that bind stored.
void UiEvent::bind(Engine& engine, const std::vector<Ref<GameObject>>& targets,
                   const std::vector<std::string>& calls, const std::string& where,
                   const std::string& callsField) {
    calls_.clear();
    where_ = where;
    auto problem = [&](size_t i, const std::string& what) {
        engine.log().error(where + ": field '" + callsField + "[" + std::to_string(i) +
                           "]': " + what);
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        UiCall call;
        std::string error = UiCall::parse(calls[i], engine.registry(), call);
        // Checked only after a good parse, so a bad call logs one problem, not two.
        if (error.empty() && (i >= targets.size() || !targets[i]))
            error = "no target object for this call (the targets list needs one per call)";
        if (!error.empty()) {
            problem(i, error);
            continue;
        }
        // Must follow the parse, which resets the whole call, target included.
        call.target = targets[i];
        calls_.push_back(std::move(call));
    }
    // The comparison also keeps the unsigned subtraction from wrapping: 3 targets and 2 calls
    // report 1, while 2 targets and 3 calls skip this.
    if (targets.size() > calls.size())
        engine.log().error(where + ": " + std::to_string(targets.size() - calls.size()) +
                           " target(s) without a call in field '" + callsField + "'");
}

void UiEvent::addListener(std::function<void()> fn) {
    // Wrapped to drop the value, so both kinds of listener share one list and run in the order
    // they were added.
    listeners_.push_back([fn = std::move(fn)](const OperationArg&) { fn(); });
}

void UiEvent::addListener(std::function<void(const OperationArg&)> fn) {
    listeners_.push_back(std::move(fn));
}

void UiEvent::removeAllListeners() {
    listeners_.clear();
}

void UiEvent::invoke(Engine& engine, const OperationArg& value) {
    // Copies: a call may rebind this event or destroy its control (a scene loaded at once).
    std::vector<UiCall> calls = calls_;
    auto listeners = listeners_;
    std::string where = where_;
    for (const UiCall& c : calls) {
        try {
            std::string error = c.invoke(value);
            if (!error.empty()) engine.log().error(where + ": " + error);
        } catch (const std::exception& e) {
            engine.log().error(where + ": " + c.text() + ": " + e.what());
        }
    }
    for (auto& l : listeners) {
        try {
            l(value);
        } catch (const std::exception& e) {
            engine.log().error(where + ": listener: " + e.what());
        }
    }
}

}  // namespace hewn
