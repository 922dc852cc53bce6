// Placing prototypes into the running scene: objects, fields, references, then activation in
// file order.
#include "platform/content/SceneLoader.h"

#include <map>

#include "platform/content/PrototypeModel.h"
#include "platform/core/Engine.h"

namespace hewn {

namespace {
// Builds live objects from prototypes in two passes. Builder::build() creates an object tree,
// fills plain fields at once and queues reference fields in a Scope together with the ids it
// meets; resolve() then turns the queued ids into references. Activation comes last, and only from
// instantiate() and instantiateScene(), so callbacks started by it find fields and references
// already set.
struct Scope {
    std::map<std::string, GameObject*> objects;
    std::map<std::string, Component*> components;
    // A reference field waiting for resolve(). field points into the prototype, which must
    // therefore stay alive until then; owner is the pointer member() works from.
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
            // The placed template gets its own scope, so its ids can't clash with those of the
            // file placing it, and neither side can refer to the other's inner ids.
            Scope inner;
            obj = &build(o.placed->roots[0], parent, inner);
            // Must come before the overrides below: their references are queued in the outer scope
            // and resolved later, so they replace the template's own.
            resolve(inner);
            // Only what the placing file states is changed. With just a position given, the
            // template's rotation, scale, layer and active flag stay.
            if (o.hasName) obj->setName(o.name);
            if (o.hasPosition) obj->transform().setLocalPosition(o.position);
            if (o.hasRotation) obj->transform().setLocalEulerAngles(o.rotation);
            if (o.hasScale) obj->transform().setLocalScale(o.scale);
            if (o.hasLayer) obj->setLayer(o.layer);
            if (o.hasActive) obj->activeSelf_ = o.active;
            // Each override goes to the first component of its type; further components of that
            // type keep the template's values.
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
                // Set before apply(), which looks the type up by this name. The pointer refers to
                // the registered type's string, so that type must outlive the component.
                c->typeName_ = cp.type->name.c_str();
                c->enabled_ = cp.enabled;
                Component& ref = *c;
                obj->attach(std::move(c));
                apply(ref, cp, scope);
                if (!cp.id.empty()) scope.components[cp.id] = &ref;
            }
            // Children share the scope, so objects of one file can refer to each other in any
            // direction, whatever their order.
            for (auto& ch : o.children) build(ch, &obj->transform(), scope);
        }
        if (o.placed && parent) obj->transform().setParent(parent, false);
        // A placed object is known to the outer file by the id given there. A repeated id replaces
        // the earlier entry.
        if (!o.id.empty()) scope.objects[o.id] = obj;
        return *obj;
    }

    void applyOverrides(Component& c, const ComponentType& type) {
        void* self = type.self(&c);
        // Runs through the list in the order set. The text was already parsed and checked by
        // setOverride(), so it is parsed here without a discard test.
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
        // Its destructor runs after the field loop, so engine overrides beat file values in every
        // apply() call. With level 1 in the template, 2 where it is placed and 3 as override, the
        // component ends with 3.
        struct Last {
            Builder& b;
            Component& c;
            const ComponentType& t;
            ~Last() { b.applyOverrides(c, t); }
        } last{*this, c, *type};
        for (auto& f : cp.fields) {
            void* m = f.info->member(self);
            // The target may not be built yet, so the reference waits for resolve().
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
            // assignRef() appends to lists, so what the constructor or an earlier pass left must
            // go first: template ids a, b overridden by c give one entry, not three.
            if (f.list) clearList(f, m);
            for (auto& id : p.field->refs.ids) {
                GameObject* obj = nullptr;
                Component* comp = nullptr;
                // An empty or unknown id still reaches assignRef() with null pointers. An object
                // or transform list then gets an empty Ref, which keeps later entries at their
                // places.
                if (!id.empty()) {
                    if (auto it = scope.objects.find(id); it != scope.objects.end())
                        obj = it->second;
                    if (auto it = scope.components.find(id); it != scope.components.end())
                        comp = it->second;
                }
                assignRef(f, m, obj, comp);
            }
        }
        scope.refs.clear();
    }

    static void clearList(const FieldInfo& f, void* m) {
        if (f.kind == FieldKind::Object)
            static_cast<std::vector<Ref<GameObject>>*>(m)->clear();
        else if (f.kind == FieldKind::Transform)
            static_cast<std::vector<Ref<Transform>>*>(m)->clear();
        else if (f.kind == FieldKind::Component && f.clear)
            f.clear(m);
    }

    static void assignRef(const FieldInfo& f, void* m, GameObject* obj, Component* comp) {
        switch (f.kind) {
            case FieldKind::Object: {
                Ref<GameObject> r = obj ? obj->ref() : Ref<GameObject>();
                if (f.list)
                    static_cast<std::vector<Ref<GameObject>>*>(m)->push_back(r);
                else
                    *static_cast<Ref<GameObject>*>(m) = r;
                break;
            }
            case FieldKind::Transform: {
                // The reference carries the game object's life token, as a transform is reached
                // through its object.
                Ref<Transform> r =
                    obj ? Ref<Transform>(&obj->transform(), obj->life_) : Ref<Transform>();
                if (f.list)
                    static_cast<std::vector<Ref<Transform>>*>(m)->push_back(r);
                else
                    *static_cast<Ref<Transform>*>(m) = r;
                break;
            }
            case FieldKind::Component: {
                // An id that names a component wins. Otherwise the named object's first component
                // the field accepts is taken, or null if there is none.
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
            default:
                break;
        }
    }
};

GameObject& SceneLoader::instantiate(Engine& engine, const Prototype& proto, const Pose* pose,
                                     Transform* parent) {
    Builder b{engine, engine.scene()};
    Scope scope;
    // Only the first root is built, so the prototype must have at least one.
    GameObject& root = b.build(proto.roots[0], parent, scope);
    b.resolve(scope);
    // Applied after building, so the pose replaces the root's position and rotation from the file;
    // its scale stays.
    if (pose) {
        root.transform().setPosition(pose->position);
        root.transform().setRotation(pose->rotation);
    }
    // Last, so that activation sees resolved references and the final pose. Under an inactive
    // parent the root is refreshed with false.
    root.refreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
    return root;
}

void SceneLoader::instantiateScene(Engine& engine, const Prototype& scene) {
    Builder b{engine, engine.scene()};
    // One scope serves all roots, so they can refer to each other; none is activated until every
    // root is built and resolved.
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

const std::string& SceneLoader::nameOf(const Prototype& proto) {
    return proto.name;
}

}  // namespace hewn
