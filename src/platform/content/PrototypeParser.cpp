// Scene and template files into prototypes: every name, type and reference is checked, so a bad
// file throws one LoadError before anything is placed.
#include <algorithm>
#include <map>
#include <sstream>

#include "platform/content/PrototypeModel.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"

namespace hewn {

namespace {

// Builds the "file: object 'x' (id y): component T: field 'f': ..." context of a message.
struct Where {
    // Each part is left out of the message while it is empty, so the same struct serves errors at
    // file, object, component and field level. The object part arrives already quoted from
    // label(): "f: object 'Door' (id d1): component Light: field 'range': ...".
    std::string file, object, component, field;
    std::string str(const std::string& what) const {
        std::string s = file;
        if (!object.empty()) s += ": object " + object;
        if (!component.empty()) s += ": component " + component;
        if (!field.empty()) s += ": field '" + field + "'";
        return s + ": " + what;
    }
};

[[noreturn]] void fail(const Where& w, const std::string& what) {
    throw LoadError(w.str(what));
}

}  // namespace

// Turns JSON into prototypes, checking every name, type and reference on the way.
class PrototypeParser {
  public:
    // One parser serves one file: ids_, typeOfId_ and checks_ fill up during parse() and are not
    // emptied, so a second document would clash with the ids of the first.
    PrototypeParser(Resources& res, std::string name) : res_(res) {
        where_.file = Resources::fileOf(name);
    }

    std::shared_ptr<Prototype> parse(const json& doc, const std::string& name, bool scene) {
        auto p = std::make_shared<Prototype>();
        p->name = name;
        p->scene = scene;
        if (!doc.is_object()) fail(where_, "the file must hold a JSON object");
        if (scene) {
            // Unknown members are refused rather than skipped, so a misspelt one is reported. A
            // scene's "name" is allowed but not read; the prototype takes the name passed in.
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
        // References wait until the whole tree is read, because one may point to an object that
        // comes later in the file.
        checkRefs();
        p->objects = 0;
        // The running sum goes through each root in turn, so the bound holds for the file as a
        // whole and not per root.
        for (const ObjectProto& o : p->roots) p->objects = placedBy(o, p->objects);
        if (p->objects > kMaxPlacedObjects)
            fail(where_, "places more than " + std::to_string(kMaxPlacedObjects) +
                             " objects, nested templates counted out; a template that places "
                             "copies of templates that place copies multiplies them");
        return p;
    }

  private:
    // What an id stands for. A component's id has object false and its single type in the list; an
    // object's id lists the types a component reference through it may reach.
    struct IdEntry {
        bool object = false;
        std::vector<const ComponentType*> types;  // of the object's own components
    };
    // Holds its own copy of the place, since where_ has moved on by the time checkRefs() reports a
    // failure.
    struct PendingCheck {
        Where where;
        const FieldInfo* info;
        std::string id;
    };

    // `sum` plus the objects one copy of `o` places, stopping just past the bound.
    static size_t placedBy(const ObjectProto& o, size_t sum) {
        if (sum > kMaxPlacedObjects) return sum;
        // A placed template adds the count stored when it was parsed, which already includes its
        // root, so the placing object adds nothing itself. An object with one plain child and one
        // child placing a template of 5 gives 1 + 1 + 5 = 7. The cap is one above the bound, so an
        // oversized count still exceeds it while the sum cannot overflow.
        if (o.placed) return sum + std::min(o.placed->objects, kMaxPlacedObjects + 1);
        ++sum;
        for (const ObjectProto& c : o.children) sum = placedBy(c, sum);
        return sum;
    }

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

    // Objects and components share one set of ids, so an object and a component cannot have the
    // same one. An empty id means none was given and may occur any number of times.
    void registerId(const std::string& id, IdEntry e) {
        if (id.empty()) return;
        if (ids_.count(id)) fail(where_, "id '" + id + "' is used twice");
        ids_[id] = e;
    }

    ObjectProto parseObject(const json& j) {
        if (!j.is_object()) fail(where_, "an object must be a JSON object");
        // Hierarchies this deep are never real content; refusing them keeps the stack safe.
        if (depth_ >= kMaxDepth)
            fail(where_, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        // Lowers the depth again on every way out, exceptions included, so siblings start from the
        // same depth and only nesting counts.
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(x) { ++d; }
            ~Depth() { --d; }
        } depth(depth_);
        ObjectProto o;
        // Every member read below must also be listed here, or files using it are refused as
        // having an unknown member.
        static const char* keys[] = {"id",       "name",     "active", "layer",
                                     "position", "rotation", "scale",  "components",
                                     "children", "template", "set"};
        // The type first: value() throws its own error for a name that is not a text.
        if (j.contains("name") && !j["name"].is_string()) fail(where_, "'name' must be a text");
        // A placed template without a name starts empty and takes the name of the template's root
        // further down; any other object falls back to "Object".
        o.name = j.value("name", std::string(j.contains("template") ? "" : "Object"));
        o.hasName = j.contains("name");
        if (j.contains("id")) {
            if (!j["id"].is_string()) fail(where_, "'id' must be a text");
            o.id = j["id"].get<std::string>();
        }
        // Children overwrite where_.object with their own label, so the parent's context is kept
        // here and put back at the end.
        Where saved = where_;
        where_.object = label(o);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (std::find_if(std::begin(keys), std::end(keys),
                             [&](const char* s) { return k == s; }) == std::end(keys))
                fail(where_, "unknown member '" + k + "'");
        }
        // An absent member leaves the default and the flag false, so a scale of 1, 1, 1 written in
        // the file can still be told from one left out.
        auto vec3 = [&](const char* key, Vec3& out, bool& has) {
            if (!j.contains(key)) return;
            if (!numberArray(j[key], 3, 3))
                fail(where_, std::string("'") + key + "' must be [x, y, z]");
            out = toVec3(j[key]);
            has = true;
        };
        vec3("position", o.position, o.hasPosition);
        vec3("rotation", o.rotation, o.hasRotation);
        vec3("scale", o.scale, o.hasScale);
        if (j.contains("layer")) {
            // The range is tested on 64 bits before narrowing to int. A number too large for
            // int64_t, such as 18446744073709551615, converts to -1 and is refused as well.
            if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 ||
                j["layer"].get<int64_t>() > 31)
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
            // Must come before parseOverrides(), the name and the id, which all read the
            // template's root.
            o.placed = loadTemplate(t);
            if (j.contains("set")) parseOverrides(j["set"], o);
            if (!o.hasName) o.name = o.placed->roots[0].name;
            // The types come from the template's root, so a component reference to this id is
            // checked against what the template brings along.
            registerId(o.id, {true, typesOf(o.placed->roots[0])});
        } else {
            if (j.contains("set")) fail(where_, "'set' only applies to a placed template");
            if (j.contains("components")) {
                if (!j["components"].is_array()) fail(where_, "'components' must be a list");
                for (auto& c : j["components"]) o.components.push_back(parseComponent(c, nullptr));
            }
            // Registered after the components, whose types the entry needs, and before the
            // children, so that a child repeating this id is the one named in the error.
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
            if (!base)
                fail(where_, "'set' names component " + type + ", which the template's root lacks");
            // The fields are copied because the document is const and "type" has to be added for
            // parseComponent(). A "type" written among the fields is overwritten by the key it
            // stands under.
            json c = fields;
            if (!c.is_object()) fail(where_, "'set' of " + type + " must be an object of fields");
            c["type"] = type;
            o.overrides.push_back(parseComponent(c, base->type));
        }
    }

    // With `forced` set, the type comes from the template's root instead of the registry;
    // parseOverrides() uses this for "set".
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
            // Cleared so that an error about the next member does not name this field.
            where_.field.clear();
        }
        where_ = saved;
        // Fields under "set" change a component the template already has, so no new id is entered
        // for them.
        if (!forced) registerComponentId(c);
        return c;
    }

    // The entry in typeOfId_ is what tells checkRefs() that an id belongs to a component.
    void registerComponentId(const ComponentProto& c) {
        if (c.id.empty()) return;
        if (ids_.count(c.id)) fail(where_, "id '" + c.id + "' is used twice");
        // The proto is moved into its object later; the check only needs the type.
        typeOfId_[c.id] = c.type;
        ids_[c.id] = {false, {c.type}};
    }

    FieldAssign parseField(const FieldInfo& f, const json& v) {
        // Only one of the three holders is filled, depending on the kind: refs, templates or
        // value.
        FieldAssign a{&f, {}, {}, {}};
        std::string expect = std::string(f.list ? "a list of " : "") + kindName(f.kind);
        if (f.list && !v.is_array()) fail(where_, "expected " + expect);
        // Runs the same check on each element of a list or on the lone value. An empty list passes
        // without a check.
        auto each = [&](auto&& fn) {
            if (f.list)
                for (auto& e : v) fn(e);
            else
                fn(v);
        };
        if (isRefKind(f.kind)) {
            each([&](const json& e) {
                if (e.is_null()) {
                    // Null keeps its place as an empty string, so [{"ref": "a"}, null] gives "a"
                    // and "". It queues no check, whereas {"ref": ""} does and fails, as empty ids
                    // are never registered.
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
                // Only the name is judged here. The flag belongs on kinds whose checked value is a
                // text, since get() throws its own error for anything else.
                if (f.resource) {
                    std::string why;
                    if (!Resources::validName(e.get<std::string>(), &why))
                        fail(where_, "resource name '" + e.get<std::string>() + "' " + why);
                }
            });
            // Copied whole, list or single value, once every element has passed.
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
            // A template cycle is passed on as it is, while other errors gain this file's context
            // at each level of nesting. The test relies on the wording of the message, so the two
            // must change together.
            if (std::string(e.what()).find("contains itself") != std::string::npos) throw;
            fail(where_, std::string("template '") + name + "' cannot be placed: " + e.what());
        }
    }

    void checkRefs() {
        for (auto& c : checks_) {
            auto it = ids_.find(c.id);
            if (it == ids_.end()) fail(c.where, "reference to unknown id '" + c.id + "'");
            // Object and transform references need an object's id; a component's id will not do.
            if (c.info->kind != FieldKind::Component) {
                if (!it->second.object)
                    fail(c.where, "id '" + c.id + "' names a component, not an object");
                continue;
            }
            if (auto t = typeOfId_.find(c.id); t != typeOfId_.end()) {
                // The type's sample instance stands in for the real component, which does not
                // exist yet.
                if (!c.info->accepts(t->second->sample.get()))
                    fail(c.where,
                         "id '" + c.id + "' is a " + t->second->name + ", of the wrong type");
                continue;
            }
            // A component field may also name an object; one fitting component on it is enough.
            bool found = false;
            for (const ComponentType* t : it->second.types)
                if (c.info->accepts(t->sample.get())) found = true;
            if (!found)
                fail(c.where, "object with id '" + c.id + "' has no component of the field's type");
        }
    }

    // Roots are parsed at depth 0, so 64 levels pass and the 65th is refused.
    static constexpr int kMaxDepth = 64;
    int depth_ = 0;
    Resources& res_;
    // The place being read now, changed and restored as parsing goes down and up; fail() puts it
    // in front of the message.
    Where where_;
    std::map<std::string, IdEntry> ids_;
    std::map<std::string, const ComponentType*> typeOfId_;
    std::vector<PendingCheck> checks_;
};

// A fresh parser for each call keeps ids and pending checks local to one file.
std::shared_ptr<Prototype> parsePrototype(Resources& res, const std::string& name, const json& doc,
                                          bool scene) {
    return PrototypeParser(res, name).parse(doc, name, scene);
}

}  // namespace hewn
