// The running scene: owns every scene object and ticks their components in frame order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ComponentIndex.h"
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
    // The first object, in creation order, whose first component of type T passes the filter.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        std::vector<Component*>& found = candidates<T>();
        const GameObject* last = nullptr;
        for (Component* comp : found) {
            GameObject& o = comp->gameObject();
            if (&o == last || comp->destroyed()) continue;  // only each object's first T counts
            last = &o;
            if (o.pendingDestroy_ || (!includeInactive && !o.activeInHierarchy())) continue;
            if (includeInactive || comp->enabled()) return dynamic_cast<T*>(comp);
        }
        return nullptr;
    }
    // Every component of type T, in creation order; the second form fills the caller's buffer.
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        findObjectsOfType(out, includeInactive);
        return out;
    }
    template <class T>
    void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* comp : candidates<T>())
            if (listed(*comp, includeInactive)) out.push_back(dynamic_cast<T*>(comp));
    }
    // The first of findObjectsOfType's list that `pick` accepts, without making the list. `pick`
    // must not query the scene itself.
    template <class T, class Pick>
    T* findObjectOfType(Pick&& pick, bool includeInactive = false) const {
        for (Component* comp : candidates<T>())
            if (listed(*comp, includeInactive))
                if (T* t = dynamic_cast<T*>(comp); pick(*t)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;
    size_t componentCount() const { return componentCount_; }
    // Objects made since the scene began, those destroyed since included.
    uint64_t objectsMade() const { return nextObjectOrder_; }
    // Grows with every change of any transform's pose or parent: nothing moved while it stays.
    uint64_t transformChanges() const { return transformChanges_; }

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
    friend class Transform;
    friend struct Builder;
    void noteTransformChange() { ++transformChanges_; }
    // Whether findObjectsOfType lists this candidate.
    static bool listed(const Component& c, bool includeInactive) {
        const GameObject& o = c.gameObject();
        if (c.destroyed() || o.pendingDestroy_) return false;
        return includeInactive || (o.activeInHierarchy() && c.enabled());
    }
    void registerComponent(Component& c) {
        c.registration_ = nextRegistration_++;
        ++componentCount_;
        if (c.hears(kFixedUpdateCallback)) fixedTicking_.push_back(&c);
        if (c.hears(kUpdateCallback)) frameTicking_.push_back(&c);
        if (c.hears(kLateUpdateCallback)) lateTicking_.push_back(&c);
        index_.add(c);
    }
    // The components that may be of type T (destroyed ones too), in creation order, in a buffer
    // reused by every query.
    template <class T>
    std::vector<Component*>& candidates() const {
        queryBuffer_.clear();
        index_.collect(
            typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, queryBuffer_);
        return queryBuffer_;
    }
    // An object that is not placed yet: no callbacks until the loader activates it.
    GameObject& createDetached(std::string name);
    void activateComponent(Component& c);
    // Deactivating the object also ends the component's routines; disabling it does not.
    void deactivateComponent(Component& c, bool objectDeactivated = true);
    template <class F>
    void guarded(Component& c, const char* what, F&& f);
    void queueStart(Component& c);
    void markDestroyed(GameObject& obj);
    void runDestroyCallbacks(GameObject& o);
    void eraseDestroyed();

    Engine& engine_;
    std::string name_;
    int buildIndex_ = -1;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Every component counted, and numbered in the order the scene took them in: a list of them
    // all would have to be searched for the dead at every destruction.
    size_t componentCount_ = 0;
    uint64_t nextRegistration_ = 0;
    // Those whose type declares the tick, in the same order: the others would do nothing.
    std::vector<Component*> fixedTicking_;
    std::vector<Component*> frameTicking_;
    std::vector<Component*> lateTicking_;
    std::vector<Component*> startQueue_;
    bool anyDestroyed_ = false;
    // Objects marked for destruction or holding a destroyed component since the last pass.
    std::vector<GameObject*> doomed_;
    uint64_t nextObjectOrder_ = 0;
    uint64_t transformChanges_ = 0;
    ComponentIndex index_;
    mutable std::vector<Component*> queryBuffer_;
};

}  // namespace hewn
