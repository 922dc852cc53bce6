// The base of every scene component: lifecycle callbacks, routines and named delayed calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {

class GameObject;
class Transform;
class Scene;
class Engine;
class Collider;
struct Collision;

// Which callbacks a component type declares again: the scene ticks and physics delivers only
// to components that would do something.
enum ComponentCallbacks : uint8_t {
    kFixedUpdateCallback = 1,
    kUpdateCallback = 2,
    kLateUpdateCallback = 4,
    kTriggerCallbacks = 8,
    kCollisionCallbacks = 16,
    kAllCallbacks = 31,
};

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
    // The callbacks its type declares (every one for a type made outside the registry and
    // addComponent).
    uint8_t callbacks() const { return callbacks_; }
    bool hears(uint8_t callbacks) const { return (callbacks_ & callbacks) != 0; }

    template <class T>
    static constexpr uint8_t callbacksOf();

  private:
    friend class ComponentRegistry;
    friend class GameObject;
    friend class Scene;
    friend class SceneLoader;
    friend struct Builder;
    GameObject* owner_ = nullptr;
    LifeToken life_ = makeLifeToken();
    const char* typeName_ = "Component";
    uint32_t orderInObject_ = 0;
    uint64_t registration_ = 0;  // when the scene took it in, over the whole scene
    uint8_t callbacks_ = kAllCallbacks;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // onEnable has run without a matching onDisable
    bool destroyed_ = false;
};

// A member T declares again names T's (or a base's between) member; one only inherited still
// names Component's. One that cannot be named from here (private, overloaded) counts as declared.
#define HEWN_DECLARES(T, fn, ...)                                                       \
    [] {                                                                                \
        if constexpr (requires { &T::fn; })                                             \
            return !std::is_same_v<decltype(&T::fn), void (Component::*)(__VA_ARGS__)>; \
        else                                                                            \
            return true;                                                                \
    }()

template <class T>
constexpr uint8_t Component::callbacksOf() {
    uint8_t m = 0;
    if (HEWN_DECLARES(T, fixedUpdate)) m |= kFixedUpdateCallback;
    if (HEWN_DECLARES(T, update)) m |= kUpdateCallback;
    if (HEWN_DECLARES(T, lateUpdate)) m |= kLateUpdateCallback;
    if (HEWN_DECLARES(T, onTriggerEnter, Collider&) || HEWN_DECLARES(T, onTriggerStay, Collider&) ||
        HEWN_DECLARES(T, onTriggerExit, Collider&))
        m |= kTriggerCallbacks;
    if (HEWN_DECLARES(T, onCollisionEnter, const Collision&) ||
        HEWN_DECLARES(T, onCollisionStay, const Collision&) ||
        HEWN_DECLARES(T, onCollisionExit, const Collision&))
        m |= kCollisionCallbacks;
    return m;
}
#undef HEWN_DECLARES

}  // namespace hewn
