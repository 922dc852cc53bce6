// A scene object: name, transform, layer, activation and its components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace hewn {

class Scene;
class Engine;

class GameObject {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Survives scene loads (the service singletons).
    bool survivesLoad() const { return survivesLoad_; }
    bool destroyed() const { return pendingDestroy_; }

    Ref<GameObject> ref() { return Ref<GameObject>(this, life_); }
    // The transform, expiring with this object.
    Ref<Transform> transformRef() { return Ref<Transform>(&transform_, life_); }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& r = *c;
        r.callbacks_ = Component::callbacksOf<T>();
        attach(std::move(c));
        return r;
    }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = castTo<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        getComponents(out);
        return out;
    }
    // Appends to the caller's list, which hot callers keep from frame to frame.
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = castTo<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    // Each live component of type T, without a list. `f` must not add or remove components.
    template <class T, class F>
    void forEachComponent(F&& f) const {
        for (auto& c : components_)
            if (auto* t = castTo<T>(c.get()); t && !c->destroyed_) f(*t);
    }
    // This object first, then its ancestors. Inactive objects are skipped unless asked.
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            GameObject& o = t->gameObject();
            if (!includeInactive && !o.activeInHierarchy()) continue;
            if (T* c = o.getComponent<T>()) return c;
        }
        return nullptr;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* c = getComponent<T>()) return c;
        for (Transform* ch : transform_.children())
            if (T* c = ch->gameObject().getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Appends to the caller's list, like getComponents.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        collectInChildren<T>(out, includeInactive);
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Where the object stands in its scene's creation order.
    uint64_t sceneOrder() const { return sceneOrder_; }

  private:
    // A component as T, without a dynamic_cast walk once a concrete type has been seen: each
    // queried type remembers, per concrete type, whether it converts (a failed dynamic_cast
    // compares type names all the way up the hierarchy).
    template <class T>
    static T* castTo(Component* c) {
        const std::type_info* type = &typeid(*c);
        if (type == &typeid(T)) return static_cast<T*>(c);
        struct Slot {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;  // from the Component to the T; kNo when it does not convert
        };
        constexpr std::ptrdiff_t kNo = PTRDIFF_MIN;
        static thread_local Slot slots[64];
        Slot& s = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
        if (s.type != type) {
            T* t = dynamic_cast<T*>(c);
            s.type = type;
            s.offset =
                t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : kNo;
            return t;
        }
        if (s.offset == kNo) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
    }

    friend class Scene;
    friend class Component;
    friend class SceneLoader;
    friend struct Builder;
    friend class Transform;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = castTo<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->gameObject().collectInChildren<T>(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);

    Scene* scene_;
    std::string name_;
    Transform transform_;
    LifeToken life_ = makeLifeToken();
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    uint64_t sceneOrder_ = 0;
    uint32_t nextComponentOrder_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool survivesLoad_ = false;
    bool pendingDestroy_ = false;
    bool attached_ = false;  // placed in the scene (refreshActive has run once)
};

}  // namespace hewn
