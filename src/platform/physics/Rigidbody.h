// A simulated body: mass, velocity, gravity, kinematic flag and per-axis constraints.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace hewn {

class Physics;

// Per-axis freezes; the values are the ones scene files store in "constraints".
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool any(RigidbodyConstraints c) {
    return static_cast<int32_t>(c) != 0;
}

enum class ForceMode {
    Force,           // newtons, over the coming step
    Acceleration,    // metres per second squared, whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

// What the backend reads and writes between steps. Components keep it so that setters never
// touch the world in the middle of a callback; the next sync applies them (settings too: the
// backend compares them with what it applied).
struct RigidbodySimState {
    Vec3 velocity;
    Vec3 angularVelocity;  // radians per second
    Vec3 pendingForce;     // applied over the next step, then cleared
    Vec3 pendingVelocityChange;
    bool velocitySet = false;
    bool angularVelocitySet = false;
    bool sleeping = false;
    bool wakeRequested = false;
    bool sleepRequested = false;
    void* backend = nullptr;  // the backend's record while attached
};

class Rigidbody final : public Component {
  public:
    static void reflect(FieldTable<Rigidbody>& t) {
        t.field("mass", &Rigidbody::mass_)
            .field("drag", &Rigidbody::drag_)
            .field("angularDrag", &Rigidbody::angularDrag_)
            .field("useGravity", &Rigidbody::useGravity_)
            .field("isKinematic", &Rigidbody::isKinematic_)
            .field("constraints", &Rigidbody::constraints_);
    }

    float mass() const { return mass_; }
    void setMass(float kg);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    // A kinematic body is moved by its transform (and MovePosition) and pushes dynamic ones.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool k);
    RigidbodyConstraints constraints() const {
        return static_cast<RigidbodyConstraints>(constraints_);
    }
    void setConstraints(RigidbodyConstraints c);
    // Frees every axis: the same as setConstraints(None).
    void removeAllConstraints() { setConstraints(RigidbodyConstraints::None); }
    void setFreezeRotation(bool freeze);

    Vec3 velocity() const { return sim_.velocity; }
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const { return sim_.angularVelocity; }
    void setAngularVelocity(Vec3 radiansPerSecond);
    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);

    // The body's pose is its object's world pose; setting it teleports the body.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    // Moves the body to p before the next step; for kinematic bodies contacts see the motion.
    void movePosition(Vec3 p) { setPosition(p); }
    void moveRotation(Quat q) { setRotation(q); }

    bool isSleeping() const { return sim_.sleeping; }
    void wakeUp();
    void sleep();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics;

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int32_t constraints_ = 0;
    RigidbodySimState sim_;
    Physics* physics_ = nullptr;
};

}  // namespace hewn
