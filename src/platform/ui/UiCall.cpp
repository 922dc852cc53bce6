// Calls named in data: parsing "Type.Operation:argument" and calling it on a target.
#include "platform/ui/UiCall.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"

namespace hewn {
namespace {

// Turns text such as "Setting.Setoutline:true" into a component type, an operation and an optional
// typed argument, then runs it on a target. parse resolves the names through the registry and
// stores pointers to what it found, so invoke does no name lookup and depends on those entries
// staying alive. Both report by returning a message, with an empty string for success, and leave
// logging to the caller.
const char* kindName(OperationArgKind k) {
    switch (k) {
        case OperationArgKind::None:
            return "no argument";
        case OperationArgKind::Bool:
            return "true or false";
        case OperationArgKind::Int:
            return "a whole number";
        case OperationArgKind::Float:
            return "a number";
        case OperationArgKind::String:
            return "a text";
    }
    return "?";
}

// The whole text must convert, and `out` is left alone on false. An operation that takes no
// argument refuses even an empty one, so a trailing colon is an error for it.
bool readArgument(std::string_view text, OperationArgKind kind, OperationArg& out) {
    switch (kind) {
        case OperationArgKind::None:
            return false;
        case OperationArgKind::Bool:
            if (text == "true")
                out = true;
            else if (text == "false")
                out = false;
            else
                return false;
            return true;
        case OperationArgKind::Int: {
            int32_t v = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // Both checks are needed: from_chars reads "12x" as 12 without an error and only the
            // end pointer shows the leftover, while a number too big for int32_t sets the error
            // code.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
            out = v;
            return true;
        }
        case OperationArgKind::Float: {
            std::string s(text);
            char* end = nullptr;
            float v = std::strtof(s.c_str(), &end);
            // Empty text needs its own check: strtof converts nothing and leaves end at the start,
            // which is also the end of an empty string.
            if (s.empty() || end != s.c_str() + s.size()) return false;
            out = v;
            return true;
        }
        case OperationArgKind::String:
            out = std::string(text);
            return true;
    }
    return false;
}

// None accepts any value, so invoke passes the caller's value on unchanged to an operation without
// an argument.
bool holds(const OperationArg& a, OperationArgKind k) {
    switch (k) {
        case OperationArgKind::None:
            return true;
        case OperationArgKind::Bool:
            return std::holds_alternative<bool>(a);
        case OperationArgKind::Int:
            return std::holds_alternative<int32_t>(a);
        case OperationArgKind::Float:
            return std::holds_alternative<float>(a);
        case OperationArgKind::String:
            return std::holds_alternative<std::string>(a);
    }
    return false;
}

}  // namespace

std::string UiCall::parse(std::string_view text, const ComponentRegistry& registry, UiCall& out) {
    // This clears the target too, so callers must set it after parsing.
    out = UiCall{};
    out.text_ = std::string(text);
    size_t dot = text.find('.');
    size_t colon = text.find(':');
    if (dot == std::string_view::npos || dot == 0 ||
        (colon != std::string_view::npos && colon < dot))
        return "'" + std::string(text) + "' is not Type.Operation or Type.Operation:argument";
    std::string_view type = text.substr(0, dot);
    // In "Setting.Loadscene:scenes/Game" the dot is at 7 and the colon at 17, so the operation is
    // the 17 - 7 - 1 = 9 characters from 8.
    std::string_view op =
        text.substr(dot + 1, colon == std::string_view::npos ? text.npos : colon - dot - 1);
    out.type_ = registry.find(type);
    if (!out.type_) return "no component type named '" + std::string(type) + "'";
    out.op_ = out.type_->operation(op);
    if (!out.op_)
        return "component " + std::string(type) + " has no operation named '" + std::string(op) +
               "'";
    if (colon != std::string_view::npos) {
        std::string_view arg = text.substr(colon + 1);
        out.hasArgument_ = true;
        if (!readArgument(arg, out.op_->arg, out.argument_))
            return std::string(type) + "." + std::string(op) + " takes " + kindName(out.op_->arg) +
                   ", not '" + std::string(arg) + "'";
    }
    return "";
}

std::string UiCall::invoke(const OperationArg& value) const {
    if (!op_) return "the call '" + text_ + "' is not set up";
    GameObject* o = target.get();
    if (!o || o->destroyed()) return "the target of '" + text_ + "' is gone";
    // A caller's value of the wrong kind is not an error here: a default OperationArg goes in its
    // place, for example when a toggle's bool meets an operation that takes a number.
    OperationArg arg = hasArgument_ ? argument_ : (holds(value, op_->arg) ? value : OperationArg{});
    // A false result from the call moves on to the next component, and the first one that accepts
    // ends the search.
    for (auto& c : o->components())
        if (!c->destroyed() && op_->call(c.get(), arg)) return "";
    return "object " + o->name() + " has no " + type_->name + " for '" + text_ + "'";
}

}  // namespace hewn
