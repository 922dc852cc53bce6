// A small reflection table: each component type (or plain record) names its data fields once;
// the same table serves scene loading, the level validator, record reading and traces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class Component;
class GameObject;
class Transform;
class Prototype;
// A loaded object template, shared by every field and cache that names it.
using TemplateRef = std::shared_ptr<const Prototype>;

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Color,
    Object,     // Ref<GameObject>
    Transform,  // Ref<Transform>
    Component,  // Ref<SomeComponent>
    Template,   // TemplateRef, named by resource
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool list = false;      // std::vector of the kind
    bool resource = false;  // a string naming a resource under assets/
    // From the owner (most-derived type, as void*) to the member.
    std::function<void*(void*)> member;
    // Component refs: the target type's test and the assignment (sets, or appends for lists).
    std::function<bool(Component*)> accepts;
    std::function<void(void*, Component*)> assign;
    std::function<void(void*)> clear;  // empties a list of component refs
    std::string targetType;
    // Copies the member from one owner (src, second) to another of the same type (copies of
    // live objects).
    std::function<void(void*, void*)> copy;
    // Component refs: the member's targets in order, null for an empty entry.
    std::function<std::vector<Component*>(void*)> read;
};

// A named operation that data can call (button and toggle bindings, animation events), with at
// most one argument. An argument of another kind than the operation takes arrives as its default.
using OperationArg = std::variant<std::monostate, bool, int32_t, float, std::string>;
enum class OperationArgKind { None, Bool, Int, Float, String };
struct OperationInfo {
    std::string name;
    OperationArgKind arg = OperationArgKind::None;
    // Calls the operation on c; false (and nothing called) when c is not of the owning type.
    std::function<bool(Component* c, const OperationArg& arg)> call;
};

namespace detail {
template <class T>
struct FieldTraits;
template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldTraits<int32_t> {
    static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldTraits<double> {
    static constexpr FieldKind kind = FieldKind::Double;
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
};
template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
};
template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
};
template <>
struct FieldTraits<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::Object;
};
template <>
struct FieldTraits<Ref<Transform>> {
    static constexpr FieldKind kind = FieldKind::Transform;
};
template <>
struct FieldTraits<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::Template;
};
template <class C>
struct FieldTraits<Ref<C>> {
    static constexpr FieldKind kind = FieldKind::Component;
    using Target = C;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Elem = T;
};

template <class... A>
struct OperationArgOf {
    using type = std::monostate;
    static constexpr OperationArgKind kind = OperationArgKind::None;
};
template <class A>
struct OperationArgOf<A> {
    using type = std::decay_t<A>;
    static constexpr OperationArgKind kind = std::is_same_v<type, bool> ? OperationArgKind::Bool
                                             : std::is_same_v<type, int32_t> ? OperationArgKind::Int
                                             : std::is_same_v<type, float> ? OperationArgKind::Float
                                             : std::is_same_v<type, std::string>
                                                 ? OperationArgKind::String
                                                 : OperationArgKind::None;
    static_assert(kind != OperationArgKind::None, "operations take bool, int32_t, float or string");
};
}  // namespace detail

template <class Owner>
class FieldTable {
  public:
    explicit FieldTable(std::vector<FieldInfo>& out, std::vector<OperationInfo>* ops = nullptr)
        : out_(out), ops_(ops) {}

    // Members of a base class count as the owner's own (a rival lists the character fields).
    template <class M, class B>
    requires std::is_base_of_v<B, Owner> FieldTable& field(const char* name, M B::*m) {
        FieldInfo f;
        f.name = name;
        f.member = [m](void* o) -> void* { return &(static_cast<Owner*>(o)->*m); };
        f.copy = [m](void* dst, void* src) {
            static_cast<Owner*>(dst)->*m = static_cast<Owner*>(src)->*m;
        };
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::Elem;
            f.list = true;
            describe<E>(f, true);
        } else {
            describe<M>(f, false);
        }
        out_.push_back(std::move(f));
        return *this;
    }
    // A string (or list of strings) that names a resource under assets/.
    template <class M, class B>
    requires std::is_base_of_v<B, Owner> FieldTable& resource(const char* name, M B::*m) {
        field(name, m);
        out_.back().resource = true;
        return *this;
    }
    // An operation that data may call by name: t.operation("Reload", &Gamemanager::Reload).
    template <class B, class R, class... A>
    FieldTable& operation(const char* name, R (B::*fn)(A...)) {
        static_assert(std::is_base_of_v<B, Owner> && sizeof...(A) <= 1);
        if (!ops_) return *this;
        using Arg = detail::OperationArgOf<A...>;
        OperationInfo op;
        op.name = name;
        op.arg = Arg::kind;
        op.call = [fn](Component* c, const OperationArg& a) {
            auto* o = dynamic_cast<Owner*>(c);
            if (!o) return false;
            if constexpr (sizeof...(A) == 0) {
                (o->*fn)();
            } else {
                const auto* v = std::get_if<typename Arg::type>(&a);
                (o->*fn)(v ? *v : typename Arg::type{});
            }
            return true;
        };
        ops_->push_back(std::move(op));
        return *this;
    }

  private:
    template <class E>
    static void describe(FieldInfo& f, bool list) {
        using Traits = detail::FieldTraits<E>;
        f.kind = Traits::kind;
        if constexpr (Traits::kind == FieldKind::Component) {
            using C = typename Traits::Target;
            f.targetType = typeid(C).name();
            f.accepts = [](Component* c) { return dynamic_cast<C*>(c) != nullptr; };
            if (list) f.clear = [](void* mem) { static_cast<std::vector<Ref<C>>*>(mem)->clear(); };
            f.read = [list](void* mem) {
                std::vector<Component*> out;
                if (list)
                    for (auto& r : *static_cast<std::vector<Ref<C>>*>(mem)) out.push_back(r.get());
                else
                    out.push_back(static_cast<Ref<C>*>(mem)->get());
                return out;
            };
            if (list)
                f.assign = [](void* mem, Component* c) {
                    auto* v = static_cast<std::vector<Ref<C>>*>(mem);
                    v->push_back(c ? dynamic_cast<C*>(c)->template ref<C>() : Ref<C>());
                };
            else
                f.assign = [](void* mem, Component* c) {
                    *static_cast<Ref<C>*>(mem) =
                        c ? dynamic_cast<C*>(c)->template ref<C>() : Ref<C>();
                };
        }
    }
    std::vector<FieldInfo>& out_;
    std::vector<OperationInfo>* ops_;
};

// Reads a JSON object into a record whose type has `static void reflect(FieldTable<T>&)`.
// Unknown members are ignored; a member of the wrong type fails with a message naming it.
bool readRecordFields(const std::string& jsonText, const std::vector<FieldInfo>& fields,
                      void* record, std::string& error);

template <class T>
bool readRecord(const std::string& jsonText, T& record, std::string& error) {
    std::vector<FieldInfo> fields;
    FieldTable<T> table(fields);
    T::reflect(table);
    return readRecordFields(jsonText, fields, &record, error);
}

}  // namespace hewn
