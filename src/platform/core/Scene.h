// The running scene: owns every scene object and ticks their components in frame order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace hewn {

class Engine;

class Scene {
public:
    explicit Scene(Engine& engine) : engine_(engine) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // A new active object, placed at once (under parent when given, keeping local identity).
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // Takes effect at the end of the frame; children go with it.
    void destroy(GameObject& obj);
    void destroy(Component& c);
    // Kept through scene loads. Only root objects can survive.
    void keepOnLoad(GameObject& obj);

    // First active object with this name (or slash path from a root).
    GameObject* find(std::string_view nameOrPath) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* c = o->getComponent<T>()) {
                if (includeInactive || static_cast<Component*>(c)->enabled()) return c;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy())) continue;
            // Straight over the components: no list per object (the bot scans every frame).
            for (auto& comp : o->components())
                if (T* c = dynamic_cast<T*>(comp.get()); c && !comp->destroyed())
                    if (includeInactive || static_cast<Component*>(c)->enabled()) out.push_back(c);
        }
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;
    size_t componentCount() const { return ticking_.size(); }

    // Game loop phases; Engine calls these in frame order.
    void flushStarts();
    void fixedTick();
    void frameTick();
    void lateTick();
    void destroyPending();
    // Destroys every object that does not survive, at once, with onDestroy callbacks.
    void unloadAllButSurvivors();
    void unloadAll();
    void setIdentity(std::string name, int buildIndex) {
        name_ = std::move(name);
        buildIndex_ = buildIndex;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class SceneLoader;
    friend struct Builder;
    void registerComponent(Component& c) { ticking_.push_back(&c); }
    // An object that is not placed yet: no callbacks until the loader activates it.
    GameObject& createDetached(std::string name);
    void activateComponent(Component& c);
    // Deactivating the object also ends the component's routines; disabling it does not.
    void deactivateComponent(Component& c, bool objectDeactivated = true);
    template <class F>
    void guarded(Component& c, const char* what, F&& f);
    void queueStart(Component& c);
    void markDestroyed(GameObject& obj);
    void eraseDestroyed();

    Engine& engine_;
    std::string name_;
    int buildIndex_ = -1;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> ticking_;
    std::vector<Component*> startQueue_;
    bool anyDestroyed_ = false;
};

}  // namespace hewn
