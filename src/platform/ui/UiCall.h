// One call named in data: an operation of a component type on a target object, written
// "Type.Operation" or "Type.Operation:argument" ("Gamemanager.Reload",
// "Setting.Loadscene:scenes/Game", "Setting.Setoutline:true").
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace hewn {

class ComponentRegistry;
struct ComponentType;

class UiCall {
  public:
    // Reads the text and checks the type and operation against the registry; returns what is
    // wrong, or "" when the call is good.
    static std::string parse(std::string_view text, const ComponentRegistry& registry, UiCall& out);

    // Calls the operation on the target's first component of the type. The call's own argument
    // wins; without one, `value` is passed when it is of the kind the operation takes (a
    // toggle's new state). Returns what went wrong, or "".
    std::string invoke(const OperationArg& value = {}) const;

    Ref<GameObject> target;
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    const ComponentType* type_ = nullptr;
    const OperationInfo* op_ = nullptr;
    OperationArg argument_;
    bool hasArgument_ = false;
};

}  // namespace hewn
