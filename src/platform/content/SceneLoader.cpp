// Scene and template files: parsing and validation into prototypes, then instantiation.
// A file is checked whole before anything is placed, so a bad file changes nothing.
#include "platform/content/SceneLoader.h"

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>  // parsing is private to this file

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/content/Resources.h"

namespace hewn {

using json = nlohmann::json;

struct RefValue {
    std::vector<std::string> ids;  // one per element; empty string for null
};

struct FieldAssign {
    const FieldInfo* info;
    json value;                        // primitives
    RefValue refs;                     // object/transform/component refs
    std::vector<TemplateRef> templates;
};

struct ComponentProto {
    const ComponentType* type = nullptr;
    std::string id;
    bool enabled = true;
    std::vector<FieldAssign> fields;
};

struct ObjectProto {
    std::string id, name;
    Vec3 position, rotation, scale{1, 1, 1};
    int layer = 0;
    bool active = true;
    bool hasName = false, hasPosition = false, hasRotation = false, hasScale = false,
         hasLayer = false, hasActive = false;
    std::vector<ComponentProto> components;
    std::vector<ObjectProto> children;
    TemplateRef placed;  // a template placed here
    std::vector<ComponentProto> overrides;  // "set": fields for components of the placed root
};

class Prototype {
public:
    std::string name;  // resource name
    bool scene = false;
    std::vector<ObjectProto> roots;
};

namespace {

// Builds the "file: object 'x' (id y): component T: field 'f': ..." context of a message.
struct Where {
    std::string file, object, component, field;
    std::string str(const std::string& what) const {
        std::string s = file;
        if (!object.empty()) s += ": object " + object;
        if (!component.empty()) s += ": component " + component;
        if (!field.empty()) s += ": field '" + field + "'";
        return s + ": " + what;
    }
};

[[noreturn]] void fail(const Where& w, const std::string& what) { throw LoadError(w.str(what)); }

const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool: return "true or false";
        case FieldKind::Int: return "a whole number";
        case FieldKind::Float:
        case FieldKind::Double: return "a number";
        case FieldKind::String: return "a text";
        case FieldKind::Vec2: return "[x, y]";
        case FieldKind::Vec3: return "[x, y, z]";
        case FieldKind::Color: return "[r, g, b] or [r, g, b, a]";
        case FieldKind::Object:
        case FieldKind::Transform:
        case FieldKind::Component: return "{\"ref\": \"id\"} or null";
        case FieldKind::Template: return "a template name or null";
    }
    return "?";
}

bool numberArray(const json& v, size_t minN, size_t maxN) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

bool checkPrimitive(const json& v, FieldKind k) {
    switch (k) {
        case FieldKind::Bool: return v.is_boolean();
        case FieldKind::Int:
            if (v.is_number_integer()) {
                auto i = v.get<int64_t>();
                return i >= INT32_MIN && i <= INT32_MAX;
            }
            return false;
        case FieldKind::Float:
        case FieldKind::Double: return v.is_number();
        case FieldKind::String: return v.is_string();
        case FieldKind::Vec2: return numberArray(v, 2, 2);
        case FieldKind::Vec3: return numberArray(v, 3, 3);
        case FieldKind::Color: return numberArray(v, 3, 4);
        default: return false;
    }
}

Vec3 toVec3(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

void writePrimitive(const json& v, FieldKind k, void* m) {
    switch (k) {
        case FieldKind::Bool: *static_cast<bool*>(m) = v.get<bool>(); break;
        case FieldKind::Int: *static_cast<int32_t*>(m) = v.get<int32_t>(); break;
        case FieldKind::Float: *static_cast<float*>(m) = v.get<float>(); break;
        case FieldKind::Double: *static_cast<double*>(m) = v.get<double>(); break;
        case FieldKind::String: *static_cast<std::string*>(m) = v.get<std::string>(); break;
        case FieldKind::Vec2: *static_cast<Vec2*>(m) = {v[0].get<float>(), v[1].get<float>()}; break;
        case FieldKind::Vec3: *static_cast<Vec3*>(m) = toVec3(v); break;
        case FieldKind::Color:
            *static_cast<Color*>(m) = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                       v.size() > 3 ? v[3].get<float>() : 1.0f};
            break;
        default: break;
    }
}

template <class T>
void writeList(const json& arr, FieldKind k, void* m) {
    auto& vec = *static_cast<std::vector<T>*>(m);
    vec.clear();
    for (auto& e : arr) {
        T t{};
        writePrimitive(e, k, &t);
        vec.push_back(std::move(t));
    }
}

void writePrimitiveList(const json& arr, FieldKind k, void* m) {
    switch (k) {
        case FieldKind::Bool: {
            auto& vec = *static_cast<std::vector<bool>*>(m);
            vec.clear();
            for (auto& e : arr) vec.push_back(e.get<bool>());
            break;
        }
        case FieldKind::Int: writeList<int32_t>(arr, k, m); break;
        case FieldKind::Float: writeList<float>(arr, k, m); break;
        case FieldKind::Double: writeList<double>(arr, k, m); break;
        case FieldKind::String: writeList<std::string>(arr, k, m); break;
        case FieldKind::Vec2: writeList<Vec2>(arr, k, m); break;
        case FieldKind::Vec3: writeList<Vec3>(arr, k, m); break;
        case FieldKind::Color: writeList<Color>(arr, k, m); break;
        default: break;
    }
}

bool isRefKind(FieldKind k) {
    return k == FieldKind::Object || k == FieldKind::Transform || k == FieldKind::Component;
}

}  // namespace

// Turns JSON into prototypes, checking every name, type and reference on the way.
class PrototypeParser {
public:
    PrototypeParser(Resources& res, std::string name) : res_(res) {
        where_.file = res.pathOf(name).lexically_relative(res.root()).generic_string();
    }

    std::shared_ptr<Prototype> parse(const json& doc, const std::string& name, bool scene) {
        auto p = std::make_shared<Prototype>();
        p->name = name;
        p->scene = scene;
        if (!doc.is_object()) fail(where_, "the file must hold a JSON object");
        if (scene) {
            for (auto& [k, v] : doc.items())
                if (k != "objects" && k != "name") fail(where_, "unknown member '" + k + "'");
            if (!doc.contains("objects") || !doc["objects"].is_array())
                fail(where_, "a scene needs an \"objects\" list");
            for (auto& o : doc["objects"]) p->roots.push_back(parseObject(o));
        } else {
            for (auto& [k, v] : doc.items())
                if (k != "object") fail(where_, "unknown member '" + k + "'");
            if (!doc.contains("object")) fail(where_, "a template needs an \"object\"");
            p->roots.push_back(parseObject(doc["object"]));
        }
        checkRefs();
        return p;
    }

private:
    struct IdEntry {
        bool object = false;
        std::vector<const ComponentType*> types;  // of the object's own components
    };
    struct PendingCheck {
        Where where;
        const FieldInfo* info;
        std::string id;
    };

    static std::vector<const ComponentType*> typesOf(const ObjectProto& o) {
        std::vector<const ComponentType*> t;
        for (auto& c : o.components) t.push_back(c.type);
        return t;
    }
    static std::string label(const ObjectProto& o) {
        std::string s = "'" + o.name + "'";
        if (!o.id.empty()) s += " (id " + o.id + ")";
        return s;
    }

    void registerId(const std::string& id, IdEntry e) {
        if (id.empty()) return;
        if (ids_.count(id)) fail(where_, "id '" + id + "' is used twice");
        ids_[id] = e;
    }

    ObjectProto parseObject(const json& j) {
        if (!j.is_object()) fail(where_, "an object must be a JSON object");
        // Hierarchies this deep are never real content; refusing them keeps the stack safe.
        if (depth_ >= kMaxDepth) fail(where_, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(x) { ++d; }
            ~Depth() { --d; }
        } depth(depth_);
        ObjectProto o;
        static const char* keys[] = {"id", "name", "active", "layer", "position", "rotation",
                                     "scale", "components", "children", "template", "set"};
        // The type first: value() throws its own error for a name that is not a text.
        if (j.contains("name") && !j["name"].is_string()) fail(where_, "'name' must be a text");
        o.name = j.value("name", std::string(j.contains("template") ? "" : "Object"));
        o.hasName = j.contains("name");
        if (j.contains("id")) {
            if (!j["id"].is_string()) fail(where_, "'id' must be a text");
            o.id = j["id"].get<std::string>();
        }
        Where saved = where_;
        where_.object = label(o);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (std::find_if(std::begin(keys), std::end(keys), [&](const char* s) { return k == s; }) ==
                std::end(keys))
                fail(where_, "unknown member '" + k + "'");
        }
        auto vec3 = [&](const char* key, Vec3& out, bool& has) {
            if (!j.contains(key)) return;
            if (!numberArray(j[key], 3, 3)) fail(where_, std::string("'") + key + "' must be [x, y, z]");
            out = toVec3(j[key]);
            has = true;
        };
        vec3("position", o.position, o.hasPosition);
        vec3("rotation", o.rotation, o.hasRotation);
        vec3("scale", o.scale, o.hasScale);
        if (j.contains("layer")) {
            if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31)
                fail(where_, "'layer' must be a whole number from 0 to 31");
            o.layer = j["layer"].get<int>();
            o.hasLayer = true;
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) fail(where_, "'active' must be true or false");
            o.active = j["active"].get<bool>();
            o.hasActive = true;
        }
        if (j.contains("template")) {
            if (!j["template"].is_string()) fail(where_, "'template' must be a template name");
            std::string t = j["template"].get<std::string>();
            if (j.contains("components") || j.contains("children"))
                fail(where_, "a placed template takes no components or children of its own");
            o.placed = loadTemplate(t);
            if (j.contains("set")) parseOverrides(j["set"], o);
            if (!o.hasName) o.name = o.placed->roots[0].name;
            registerId(o.id, {true, typesOf(o.placed->roots[0])});
        } else {
            if (j.contains("set")) fail(where_, "'set' only applies to a placed template");
            if (j.contains("components")) {
                if (!j["components"].is_array()) fail(where_, "'components' must be a list");
                for (auto& c : j["components"]) o.components.push_back(parseComponent(c, nullptr));
            }
            registerId(o.id, {true, typesOf(o)});
            if (j.contains("children")) {
                if (!j["children"].is_array()) fail(where_, "'children' must be a list");
                for (auto& c : j["children"]) o.children.push_back(parseObject(c));
            }
        }
        where_ = saved;
        return o;
    }

    void parseOverrides(const json& set, ObjectProto& o) {
        if (!set.is_object()) fail(where_, "'set' must map component types to fields");
        const ObjectProto& root = o.placed->roots[0];
        for (auto& [type, fields] : set.items()) {
            const ComponentProto* base = nullptr;
            for (auto& c : root.components)
                if (c.type->name == type) base = &c;
            if (!base) fail(where_, "'set' names component " + type + ", which the template's root lacks");
            json c = fields;
            if (!c.is_object()) fail(where_, "'set' of " + type + " must be an object of fields");
            c["type"] = type;
            o.overrides.push_back(parseComponent(c, base->type));
        }
    }

    ComponentProto parseComponent(const json& j, const ComponentType* forced) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            fail(where_, "a component needs a \"type\"");
        ComponentProto c;
        std::string type = j["type"].get<std::string>();
        c.type = forced ? forced : res_.registry().find(type);
        if (!c.type) fail(where_, "unknown component type '" + type + "'");
        Where saved = where_;
        where_.component = type;
        for (auto& [k, v] : j.items()) {
            if (k == "type") continue;
            if (k == "id") {
                if (!v.is_string()) fail(where_, "'id' must be a text");
                c.id = v.get<std::string>();
                continue;
            }
            if (k == "enabled") {
                if (!v.is_boolean()) fail(where_, "'enabled' must be true or false");
                c.enabled = v.get<bool>();
                continue;
            }
            const FieldInfo* f = c.type->field(k);
            if (!f) fail(where_, "unknown field '" + k + "'");
            where_.field = k;
            c.fields.push_back(parseField(*f, v));
            where_.field.clear();
        }
        where_ = saved;
        if (!forced) registerComponentId(c);
        return c;
    }

    void registerComponentId(const ComponentProto& c) {
        if (c.id.empty()) return;
        if (ids_.count(c.id)) fail(where_, "id '" + c.id + "' is used twice");
        // The proto is moved into its object later; the check only needs the type.
        typeOfId_[c.id] = c.type;
        ids_[c.id] = {false, {c.type}};
    }

    FieldAssign parseField(const FieldInfo& f, const json& v) {
        FieldAssign a{&f, {}, {}, {}};
        std::string expect = std::string(f.list ? "a list of " : "") + kindName(f.kind);
        if (f.list && !v.is_array()) fail(where_, "expected " + expect);
        auto each = [&](auto&& fn) {
            if (f.list)
                for (auto& e : v) fn(e);
            else
                fn(v);
        };
        if (isRefKind(f.kind)) {
            each([&](const json& e) {
                if (e.is_null()) {
                    a.refs.ids.emplace_back();
                    return;
                }
                if (!e.is_object() || e.size() != 1 || !e.contains("ref") || !e["ref"].is_string())
                    fail(where_, "expected " + expect);
                std::string id = e["ref"].get<std::string>();
                a.refs.ids.push_back(id);
                checks_.push_back({where_, &f, id});
            });
        } else if (f.kind == FieldKind::Template) {
            each([&](const json& e) {
                if (e.is_null()) {
                    a.templates.emplace_back();
                    return;
                }
                if (!e.is_string()) fail(where_, "expected " + expect);
                a.templates.push_back(loadTemplate(e.get<std::string>()));
            });
        } else {
            each([&](const json& e) {
                if (!checkPrimitive(e, f.kind)) fail(where_, "expected " + expect);
                if (f.resource) {
                    std::string why;
                    if (!Resources::validName(e.get<std::string>(), &why))
                        fail(where_, "resource name '" + e.get<std::string>() + "' " + why);
                }
            });
            a.value = v;
        }
        return a;
    }

    TemplateRef loadTemplate(const std::string& name) {
        std::string why;
        if (!Resources::validName(name, &why)) fail(where_, "template name '" + name + "' " + why);
        try {
            return res_.loadTemplate(name);
        } catch (const LoadError& e) {
            if (std::string(e.what()).find("contains itself") != std::string::npos) throw;
            fail(where_, std::string("template '") + name + "' cannot be placed: " + e.what());
        }
    }

    void checkRefs() {
        for (auto& c : checks_) {
            auto it = ids_.find(c.id);
            if (it == ids_.end()) fail(c.where, "reference to unknown id '" + c.id + "'");
            if (c.info->kind != FieldKind::Component) {
                if (!it->second.object) fail(c.where, "id '" + c.id + "' names a component, not an object");
                continue;
            }
            if (auto t = typeOfId_.find(c.id); t != typeOfId_.end()) {
                if (!c.info->accepts(t->second->sample.get()))
                    fail(c.where, "id '" + c.id + "' is a " + t->second->name + ", of the wrong type");
                continue;
            }
            bool found = false;
            for (const ComponentType* t : it->second.types)
                if (c.info->accepts(t->sample.get())) found = true;
            if (!found) fail(c.where, "object with id '" + c.id + "' has no component of the field's type");
        }
    }

    static constexpr int kMaxDepth = 64;
    int depth_ = 0;
    Resources& res_;
    Where where_;
    std::map<std::string, IdEntry> ids_;
    std::map<std::string, const ComponentType*> typeOfId_;
    std::vector<PendingCheck> checks_;
};

// ---- Resources ----

Resources::Resources(std::filesystem::path root, const ComponentRegistry& registry)
    : root_(std::move(root)), registry_(registry) {}
Resources::~Resources() = default;

bool Resources::validName(std::string_view name, std::string* why) {
    auto bad = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (name.empty()) return bad("is empty");
    if (name.front() == '/' || name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return bad("must be a relative name inside assets/");
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        std::string_view part = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "." || part == "..") return bad("leaves assets/ or has an empty part");
        for (char ch : part)
            if (static_cast<unsigned char>(ch) < 0x20) return bad("has a control character");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::filesystem::path Resources::pathOf(std::string_view name) const {
    std::filesystem::path p = root_ / std::filesystem::path(std::string(name));
    if (!p.has_extension()) p += ".json";
    return p;
}

bool Resources::exists(std::string_view name) const {
    return validName(name) && std::filesystem::is_regular_file(pathOf(name));
}

std::string Resources::loadText(std::string_view name) {
    std::string why;
    if (!validName(name, &why)) throw LoadError("resource name '" + std::string(name) + "' " + why);
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in) throw LoadError(pathOf(name).generic_string() + ": no such resource");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TemplateRef Resources::loadTemplate(std::string_view name) { return load(name, false); }
TemplateRef Resources::loadScene(std::string_view name) { return load(name, true); }

TemplateRef Resources::load(std::string_view name, bool scene) {
    std::string key = std::string(scene ? "scene:" : "template:") + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::string n(name);
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
        throw LoadError(pathOf(name).lexically_relative(root_).generic_string() + ": template contains itself");
    std::string text = loadText(name);
    loading_.push_back(key);
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};
    TemplateRef p = parse(name, text, scene);
    cache_[key] = p;
    return p;
}

TemplateRef Resources::parse(std::string_view name, const std::string& text, bool scene) {
    std::string rel = pathOf(name).lexically_relative(root_).generic_string();
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw LoadError(rel + ": not valid JSON");
    PrototypeParser parser(*this, std::string(name));
    return parser.parse(doc, std::string(name), scene);
}

std::string Resources::setOverride(const std::string& type, const std::string& field, const std::string& text) {
    const ComponentType* t = registry_.find(type);
    if (!t) return "unknown component type '" + type + "'";
    const FieldInfo* f = t->field(field);
    if (!f) return "component " + type + " has no field '" + field + "'";
    json v = json::parse(text, nullptr, false);
    bool ok = !v.is_discarded() && !f->list && !isRefKind(f->kind) && f->kind != FieldKind::Template &&
              checkPrimitive(v, f->kind);
    if (!ok) return "field '" + field + "' of " + type + ": expected " + kindName(f->kind);
    overrides_.push_back({type, field, text});
    return "";
}

// ---- Instantiation ----

namespace {
struct Scope {
    std::map<std::string, GameObject*> objects;
    std::map<std::string, Component*> components;
    struct Pending {
        Component* target;
        void* owner;
        const FieldAssign* field;
    };
    std::vector<Pending> refs;
};
}  // namespace

struct Builder {
    Engine& engine;
    Scene& scene;

    GameObject& build(const ObjectProto& o, Transform* parent, Scope& scope) {
        GameObject* obj;
        if (o.placed) {
            Scope inner;
            obj = &build(o.placed->roots[0], parent, inner);
            resolve(inner);
            if (o.hasName) obj->setName(o.name);
            if (o.hasPosition) obj->transform().setLocalPosition(o.position);
            if (o.hasRotation) obj->transform().setLocalEulerAngles(o.rotation);
            if (o.hasScale) obj->transform().setLocalScale(o.scale);
            if (o.hasLayer) obj->setLayer(o.layer);
            if (o.hasActive) obj->activeSelf_ = o.active;
            for (auto& ov : o.overrides)
                for (auto& c : obj->components_)
                    if (std::string_view(c->typeName()) == ov.type->name) {
                        apply(*c, ov, scope);
                        break;
                    }
        } else {
            obj = &scene.createDetached(o.name);
            obj->setLayer(o.layer);
            obj->activeSelf_ = o.active;
            if (parent) obj->transform().setParent(parent, false);
            obj->transform().setLocalPosition(o.position);
            obj->transform().setLocalEulerAngles(o.rotation);
            obj->transform().setLocalScale(o.scale);
            for (auto& cp : o.components) {
                std::unique_ptr<Component> c = cp.type->create();
                c->typeName_ = cp.type->name.c_str();
                c->enabled_ = cp.enabled;
                Component& ref = *c;
                obj->attach(std::move(c));
                apply(ref, cp, scope);
                if (!cp.id.empty()) scope.components[cp.id] = &ref;
            }
            for (auto& ch : o.children) build(ch, &obj->transform(), scope);
        }
        if (o.placed && parent) obj->transform().setParent(parent, false);
        if (!o.id.empty()) scope.objects[o.id] = obj;
        return *obj;
    }

    void applyOverrides(Component& c, const ComponentType& type) {
        void* self = type.self(&c);
        for (auto& o : engine.resources().overrides()) {
            if (o.type != type.name) continue;
            const FieldInfo* f = type.field(o.field);
            if (f) writePrimitive(json::parse(o.json), f->kind, f->member(self));
        }
    }

    void apply(Component& c, const ComponentProto& cp, Scope& scope) {
        const ComponentType* type = engine.registry().find(c.typeName());
        void* self = type ? type->self(&c) : nullptr;
        if (!self) return;
        struct Last {
            Builder& b;
            Component& c;
            const ComponentType& t;
            ~Last() { b.applyOverrides(c, t); }
        } last{*this, c, *type};
        for (auto& f : cp.fields) {
            void* m = f.info->member(self);
            if (isRefKind(f.info->kind)) {
                scope.refs.push_back({&c, self, &f});
            } else if (f.info->kind == FieldKind::Template) {
                if (f.info->list)
                    *static_cast<std::vector<TemplateRef>*>(m) = f.templates;
                else
                    *static_cast<TemplateRef*>(m) = f.templates.empty() ? nullptr : f.templates[0];
            } else if (f.info->list) {
                writePrimitiveList(f.value, f.info->kind, m);
            } else {
                writePrimitive(f.value, f.info->kind, m);
            }
        }
    }

    void resolve(Scope& scope) {
        for (auto& p : scope.refs) {
            const FieldInfo& f = *p.field->info;
            void* m = f.member(p.owner);
            if (f.list) clearList(f, m);
            for (auto& id : p.field->refs.ids) {
                GameObject* obj = nullptr;
                Component* comp = nullptr;
                if (!id.empty()) {
                    if (auto it = scope.objects.find(id); it != scope.objects.end()) obj = it->second;
                    if (auto it = scope.components.find(id); it != scope.components.end()) comp = it->second;
                }
                assignRef(f, m, obj, comp);
            }
        }
        scope.refs.clear();
    }

    static void clearList(const FieldInfo& f, void* m) {
        if (f.kind == FieldKind::Object) static_cast<std::vector<Ref<GameObject>>*>(m)->clear();
        else if (f.kind == FieldKind::Transform) static_cast<std::vector<Ref<Transform>>*>(m)->clear();
        else if (f.kind == FieldKind::Component && f.clear) f.clear(m);
    }

    static void assignRef(const FieldInfo& f, void* m, GameObject* obj, Component* comp) {
        switch (f.kind) {
            case FieldKind::Object: {
                Ref<GameObject> r = obj ? obj->ref() : Ref<GameObject>();
                if (f.list) static_cast<std::vector<Ref<GameObject>>*>(m)->push_back(r);
                else *static_cast<Ref<GameObject>*>(m) = r;
                break;
            }
            case FieldKind::Transform: {
                Ref<Transform> r = obj ? Ref<Transform>(&obj->transform(), obj->life_) : Ref<Transform>();
                if (f.list) static_cast<std::vector<Ref<Transform>>*>(m)->push_back(r);
                else *static_cast<Ref<Transform>*>(m) = r;
                break;
            }
            case FieldKind::Component: {
                Component* target = comp;
                if (!target && obj)
                    for (auto& c : obj->components_)
                        if (f.accepts(c.get())) {
                            target = c.get();
                            break;
                        }
                f.assign(m, target);
                break;
            }
            default: break;
        }
    }
};

GameObject& SceneLoader::instantiate(Engine& engine, const Prototype& proto, const Pose* pose,
                                     Transform* parent) {
    Builder b{engine, engine.scene()};
    Scope scope;
    GameObject& root = b.build(proto.roots[0], parent, scope);
    b.resolve(scope);
    if (pose) {
        root.transform().setPosition(pose->position);
        root.transform().setRotation(pose->rotation);
    }
    root.refreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
    return root;
}

void SceneLoader::instantiateScene(Engine& engine, const Prototype& scene) {
    Builder b{engine, engine.scene()};
    Scope scope;
    std::vector<GameObject*> roots;
    for (auto& o : scene.roots) roots.push_back(&b.build(o, nullptr, scope));
    b.resolve(scope);
    for (GameObject* r : roots) r->refreshActive(true);
}

std::vector<GameObject*> SceneLoader::instantiateInert(Engine& engine, const Prototype& proto) {
    Builder b{engine, engine.scene()};
    Scope scope;
    std::vector<GameObject*> roots;
    for (auto& o : proto.roots) roots.push_back(&b.build(o, nullptr, scope));
    b.resolve(scope);
    return roots;
}

const std::string& SceneLoader::nameOf(const Prototype& proto) { return proto.name; }

// ---- Records ----

bool readRecordFields(const std::string& jsonText, const std::vector<FieldInfo>& fields,
                      void* record, std::string& error) {
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    for (auto& f : fields) {
        if (!doc.contains(f.name)) continue;
        const json& v = doc[f.name];
        bool ok = f.list ? v.is_array() : true;
        if (ok) {
            if (f.list)
                for (auto& e : v) ok = ok && checkPrimitive(e, f.kind);
            else
                ok = checkPrimitive(v, f.kind);
        }
        if (!ok) {
            error = "field '" + f.name + "': expected " + (f.list ? "a list of " : "") + kindName(f.kind);
            return false;
        }
        void* m = f.member(record);
        if (f.list) writePrimitiveList(v, f.kind, m);
        else writePrimitive(v, f.kind, m);
    }
    return true;
}

}  // namespace hewn
