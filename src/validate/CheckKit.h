// What the content checks share: how they word a problem and how they read placed objects.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "harness/UiTools.h"  // pathOf
#include "platform/animation/Animator.h"
#include "platform/content/JsonReader.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace hewn::app::checks {

inline constexpr const char* kNamesList = "Texts/NamesList";
inline constexpr const char* kBuildList = "build";
inline constexpr const char* kStrikeEvent = "hitno";

inline std::string fileOf(const std::string& name) {
    return name + ".json";
}

inline std::string counted(size_t n, const std::string& one, const std::string& many = "") {
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

inline std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(s));
    return buf;
}

inline std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

inline std::string indexed(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

// "file: object 'path': component Type: field 'f': what", the shape of the loader's messages.
inline std::string problemAt(const std::string& file, const GameObject* obj,
                             const std::string& type, const std::string& field,
                             const std::string& what) {
    std::string s = file;
    if (obj) s += ": object '" + pathOf(*obj) + "'";
    if (!type.empty()) s += ": component " + type;
    if (!field.empty()) s += ": field '" + field + "'";
    return s + ": " + what;
}

// A field the type keeps to itself but registers for data files, read through its table.
template <class M>
const M* registeredField(const Engine& engine, Component& c, std::string_view field) {
    const ComponentType* type = engine.registry().find(c.typeName());
    const FieldInfo* f = type ? type->field(field) : nullptr;
    return f ? static_cast<const M*>(f->member(type->self(&c))) : nullptr;
}

template <class T>
std::vector<T*> componentsUnder(const std::vector<GameObject*>& roots) {
    std::vector<T*> out;
    for (GameObject* root : roots)
        for (T* c : root->getComponentsInChildren<T>(true)) out.push_back(c);
    return out;
}

inline bool offersOperation(const Engine& engine, const GameObject& obj, std::string_view op) {
    for (auto& c : obj.components()) {
        const ComponentType* type = engine.registry().find(c->typeName());
        if (type && type->operation(op)) return true;
    }
    return false;
}

// What the character code sets on every character's animator.
struct RequiredParameter {
    const char* name;
    AnimatorParameterType type;
    const char* kind;
};
inline constexpr RequiredParameter kCharacterParameters[] = {
    {"Move", AnimatorParameterType::Bool, "bool"},
    {"Attack", AnimatorParameterType::Bool, "bool"},
    {"cutting", AnimatorParameterType::Float, "float"},
    {"hit", AnimatorParameterType::Trigger, "trigger"},
    {"victory", AnimatorParameterType::Trigger, "trigger"},
};

// The top-level member that tells a template file ("object") from a scene ("objects").
// Read as far as the top level's "object" key only: a level is large, and it is parsed whole
// when it is loaded.
inline bool isTemplateFile(Engine& engine, const std::string& name) {
    struct TopKey : nlohmann::json_sax<nlohmann::json> {
        int depth = 0;
        bool found = false;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return ++depth <= kMaxJsonDepth; }
        bool key(string_t& k) override {
            found = found || (depth == 1 && k == "object");
            return !found;  // stops the read once seen
        }
        bool end_object() override { return --depth, true; }
        bool start_array(std::size_t) override { return ++depth <= kMaxJsonDepth; }
        bool end_array() override { return --depth, true; }
        bool parse_error(std::size_t, const std::string&,
                         const nlohmann::detail::exception&) override {
            return false;
        }
    } sax;
    const std::string text = engine.resources().loadText(name);
    nlohmann::json::sax_parse(text, &sax);
    return sax.found;
}

// ---- the field's edge and raised ground

struct Bounds {
    Vec3 min{kInfinity, kInfinity, kInfinity};
    Vec3 max{-kInfinity, -kInfinity, -kInfinity};
};

inline Bounds boundsOf(const BoxCollider& box) {
    Bounds b;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1 ? 0.5f : -0.5f) * box.size.x, (i & 2 ? 0.5f : -0.5f) * box.size.y,
                          (i & 4 ? 0.5f : -0.5f) * box.size.z};
        const Vec3 w = box.transform().transformPoint(box.center + corner);
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
    }
    return b;
}

// Inert objects are never activated: read the switches of the object and its ancestors.
inline bool switchedOn(const Component& c) {
    if (!c.enabled()) return false;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

inline bool solid(const BoxCollider& box) {
    return switchedOn(box) && !box.isTrigger();
}

}  // namespace hewn::app::checks
