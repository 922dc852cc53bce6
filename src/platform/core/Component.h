// The base of every scene component: lifecycle callbacks, routines and named delayed calls.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {

class GameObject;
class Transform;
class Scene;
class Engine;
class Collider;
struct Collision;

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Callbacks, in the order the game loop makes them.
    virtual void awake() {}  // created (first activation)
    virtual void onEnable() {}
    virtual void start() {}        // scene start, before the first frame tick
    virtual void fixedUpdate() {}  // physics tick
    virtual void update() {}       // frame tick
    virtual void lateUpdate() {}   // late tick
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Contacts, after each physics step.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}

    // Runs the routine's first step at once; it then lives until it ends, is stopped, or the
    // owner is destroyed or deactivated.
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Named delayed calls of this component; a repeat interval of 0 calls once.
    void invoke(const std::string& name, double delay, std::function<void()> fn, double repeat = 0);
    void cancelInvoke(const std::string& name);
    void cancelAllInvokes();
    bool isInvoking(const std::string& name) const;

    template <class T = Component>
    Ref<T> ref() {
        return Ref<T>(static_cast<T*>(this), life_);
    }

    // Registered type name, for messages and traces.
    const char* typeName() const { return typeName_; }
    // Where the component stands among its object's components.
    uint32_t orderInObject() const { return orderInObject_; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class SceneLoader;
    friend struct Builder;
    GameObject* owner_ = nullptr;
    LifeToken life_ = makeLifeToken();
    const char* typeName_ = "Component";
    uint32_t orderInObject_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // onEnable has run without a matching onDisable
    bool destroyed_ = false;
};

}  // namespace hewn
