// Copies of live scene objects: the same components with their current field values, and
// references into the copied hierarchy moved onto the copy.
#include <functional>
#include <map>
#include <typeinfo>

#include "platform/content/SceneLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

namespace hewn {

// Copies an object tree in two passes. The first creates detached objects and components and
// records which copy stands for which original; the second copies the field values and redirects
// references through those maps. The maps must be complete before the second pass, because a field
// may refer to an object that is created later in the walk. References that lead outside the tree
// keep their target, and the pose and activation come last.
GameObject& SceneLoader::clone(Engine& engine, GameObject& original, const Pose* pose,
                               Transform* parent) {
    Scene& scene = engine.scene();
    const ComponentRegistry& registry = engine.registry();
    std::map<const GameObject*, GameObject*> objects;
    std::map<const Component*, Component*> components;
    // Kept beside the map because the map is sorted by address, while this list holds the order of
    // creation.
    std::vector<std::pair<Component*, Component*>> copies;  // (copy, original)
    // By registered name, or by type for components added in code.
    auto typeOf = [&](const Component& c) -> const ComponentType* {
        if (const ComponentType* t = registry.find(c.typeName())) return t;
        for (auto& t : registry.types()) {
            const Component& sample = *t->sample;
            // Compares the exact dynamic types, so a class derived from a registered one does not
            // match its base.
            if (typeid(sample) == typeid(c)) return t.get();
        }
        return nullptr;
    };

    std::function<GameObject&(GameObject&, Transform*)> copyTree =
        [&](GameObject& src, Transform* under) -> GameObject& {
        GameObject& dst = scene.createDetached(src.name());
        dst.setLayer(src.layer());
        // Written straight to the field: the copy is not active in the scene until refreshActive
        // at the end.
        dst.activeSelf_ = src.activeSelf_;
        if (under) dst.transform().setParent(under, false);
        dst.transform().setLocalPosition(src.transform().localPosition());
        dst.transform().setLocalRotation(src.transform().localRotation());
        dst.transform().setLocalScale(src.transform().localScale());
        objects[&src] = &dst;
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const ComponentType* type = typeOf(*c);
            if (!type) {
                engine.log().warning("copy of '" + src.name() +
                                     "': a component of unregistered type " + c->typeName() +
                                     " is left out");
                continue;
            }
            std::unique_ptr<Component> made = type->create();
            made->typeName_ = type->name.c_str();
            made->enabled_ = c->enabled_;
            // The reference stays good after the move below, which hands over ownership but leaves
            // the component at its address.
            Component& copy = *made;
            dst.attach(std::move(made));
            components[c.get()] = &copy;
            copies.push_back({&copy, c.get()});
        }
        std::vector<Transform*> kids = src.transform().children();  // the copy may land among them
        for (Transform* k : kids)
            if (!objects.count(&k->gameObject())) copyTree(k->gameObject(), &dst.transform());
        return dst;
    };
    GameObject& root = copyTree(original, parent);

    // An object outside the copied tree maps to itself.
    auto mapObject = [&](GameObject* o) {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    };
    for (auto& [copy, src] : copies) {
        const ComponentType* type = typeOf(*src);
        void* d = type->self(copy);
        void* s = type->self(src);
        for (const FieldInfo& f : type->fields) {
            if (!f.copy) continue;
            // After this the copy's references still point at the original's targets, so those of
            // the three reference kinds are corrected below.
            f.copy(d, s);
            void* m = f.member(d);
            auto remap = [&](auto& ref, auto makeRef) {
                if (auto* target = ref.get()) ref = makeRef(*mapObject(&target->gameObject()));
            };
            if (f.kind == FieldKind::Object) {
                auto fix = [&](Ref<GameObject>& r) {
                    if (GameObject* o = r.get()) r = mapObject(o)->ref();
                };
                if (f.list)
                    for (auto& r : *static_cast<std::vector<Ref<GameObject>>*>(m)) fix(r);
                else
                    fix(*static_cast<Ref<GameObject>*>(m));
            } else if (f.kind == FieldKind::Transform) {
                auto make = [](GameObject& o) { return o.transformRef(); };
                if (f.list)
                    for (auto& r : *static_cast<std::vector<Ref<Transform>>*>(m)) remap(r, make);
                else
                    remap(*static_cast<Ref<Transform>*>(m), make);
            } else if (f.kind == FieldKind::Component && f.read && f.assign) {
                // The field's concrete component type is not known here, so its targets are read
                // as base pointers, swapped and assigned back.
                std::vector<Component*> targets = f.read(m);
                bool inside = false;
                for (Component*& t : targets)
                    if (auto it = components.find(t); t && it != components.end()) {
                        t = it->second;
                        inside = true;
                    }
                // With no target inside the tree, the value copied above is already right.
                if (!inside) continue;
                // One inner target is enough to rewrite the whole list in order: with A copied as
                // B and X outside the tree, [A, X] becomes [B, X].
                if (f.list && f.clear) f.clear(m);
                for (Component* t : targets) f.assign(m, t);
            }
        }
    }
    // The given pose is in world space and replaces the copied local position and rotation, while
    // the scale stays. Without one, an original at local (1, 0, 0) placed under an unrotated,
    // unscaled parent at (5, 0, 0) ends up at (6, 0, 0).
    if (pose) {
        root.transform().setPosition(pose->position);
        root.transform().setRotation(pose->rotation);
    }
    // Must stay after the field pass, so that callbacks run by activation find values and
    // references in place. A copy without a parent counts as being under an active one.
    root.refreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
    return root;
}

}  // namespace hewn
