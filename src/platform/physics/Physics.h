// The physics facility: ray and sphere queries, gravity and the layer collision table.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace hewn {

class Collider;
class Rigidbody;
class GameObject;
class Transform;
class Engine;
class Scene;
class ComponentRegistry;
struct ColliderSimState;
struct RigidbodySimState;

// Scene objects sit on one of 32 layers; masks are sets of layers.
constexpr int kLayerCount = 32;
// Rays and sweeps skip this layer unless their mask names it.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t layerBit(int layer) {
    return 1u << static_cast<unsigned>(layer & 31);
}
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~layerBit(kIgnoreRaycastLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query sees trigger colliders. Queries ignore them unless asked: a trigger volume is
// not ground, and not a wall.
enum class QueryTriggers { Ignore, Collide };

// One hit of a ray or sweep. The collider pointer is valid for the frame in which it was asked.
struct RaycastHit {
    Vec3 point;          // world
    Vec3 normal;         // unit, out of the hit surface
    float distance = 0;  // along the query from its origin; 0 for a sweep that starts inside
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    GameObject& gameObject() const;
    Transform& transform() const;
};

// The backend's own work in a recorded run, stepped again with no game around it: the bench's
// yardstick for what the game adds.
class PhysicsReplay {
  public:
    virtual ~PhysicsReplay() = default;
    // Steps the recorded world through every recorded step; the seconds its steps took.
    virtual double run() = 0;
    virtual uint64_t steps() const = 0;
    virtual uint64_t testedPairs() const = 0;  // over the last run
};

// The simulated world. Bodies and colliders join it by being enabled on an active object; one
// physicsStep pushes moved transforms into the world, steps it, writes poses back and then calls
// onTrigger* / onCollision* on the components of both objects (and of the bodies that own the
// colliders). Stay arrives every step while two colliders touch, after Enter on the first one.
class Physics : public EngineSystem {
  public:
    ~Physics() override = default;

    // The nearest hit within maxDistance. A ray that starts inside a collider does not see it.
    virtual std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction,
                                              float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    // Every collider the ray crosses, nearest first, each collider once.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                       uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore) {
        std::vector<RaycastHit> out;
        raycastAll(out, origin, direction, maxDistance, layerMask, triggers);
        return out;
    }
    // The same into the caller's list (emptied first), which hot callers keep between frames.
    virtual void raycastAll(std::vector<RaycastHit>& out, Vec3 origin, Vec3 direction,
                            float maxDistance = kInfinity,
                            uint32_t layerMask = kDefaultRaycastLayers,
                            QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    // A ray against one collider only, whatever its layer or trigger flag.
    virtual std::optional<RaycastHit> raycast(const Collider& only, Vec3 origin, Vec3 direction,
                                              float maxDistance = kInfinity) = 0;
    // Every collider a sphere of this radius passes through, nearest first, each collider once.
    // Colliders the sphere already overlaps at the origin come first, at distance 0.
    std::vector<RaycastHit> sphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                          float maxDistance = kInfinity,
                                          uint32_t layerMask = kDefaultRaycastLayers,
                                          QueryTriggers triggers = QueryTriggers::Ignore) {
        std::vector<RaycastHit> out;
        sphereCastAll(out, origin, radius, direction, maxDistance, layerMask, triggers);
        return out;
    }
    virtual void sphereCastAll(std::vector<RaycastHit>& out, Vec3 origin, float radius,
                               Vec3 direction, float maxDistance = kInfinity,
                               uint32_t layerMask = kDefaultRaycastLayers,
                               QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    // The first hit of sphereCastAll.
    std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance = kInfinity,
                                         uint32_t layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders that overlap a sphere, in the order they joined the world.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore) {
        std::vector<Collider*> out;
        overlapSphere(out, center, radius, layerMask, triggers);
        return out;
    }
    virtual void overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius,
                               uint32_t layerMask = kAllLayers,
                               QueryTriggers triggers = QueryTriggers::Ignore) = 0;

    virtual Vec3 gravity() const = 0;
    virtual void setGravity(Vec3 g) = 0;
    // The layer collision table; every layer meets every layer until told otherwise.
    virtual void setLayersCollide(int a, int b, bool collide) = 0;
    virtual bool layersCollide(int a, int b) const = 0;
    // Pushes moved transforms and changed settings into the world now. Steps do this first;
    // queries push moved transforms (and new colliders) themselves, while other changes to a
    // collider that did not move (size, trigger flag, layer) reach queries at the next step.
    virtual void syncTransforms() = 0;

    // Runs after navigation has steered its agents' bodies.
    int order() const override { return 0; }

    // What the steps so far cost the backend, for the benchmark.
    struct StepStats {
        uint64_t steps = 0;
        uint64_t testedPairs = 0;  // pairs that reached the narrowphase, over all steps
    };
    virtual StepStats stepStats() const { return {}; }
    // Records every step from now on; takeRecording ends it (null where a backend cannot).
    virtual void startRecording() {}
    virtual std::unique_ptr<PhysicsReplay> takeRecording() { return nullptr; }

  protected:
    // Simulation-side state that the components keep for the backend.
    static ColliderSimState& simState(Collider& c);
    static RigidbodySimState& simState(Rigidbody& rb);
    // Attaches the enabled bodies and colliders of a scene that existed before this system.
    void adoptComponents(const Scene& scene);

  private:
    friend class Collider;
    friend class Rigidbody;
    // Called by the components as they are enabled, disabled and destroyed.
    virtual void attach(Collider& c) = 0;
    virtual void detach(Collider& c) = 0;
    virtual void attach(Rigidbody& rb) = 0;
    virtual void detach(Rigidbody& rb) = 0;

    std::vector<RaycastHit> firstHits_;  // sphereCast's list, kept between queries
};

// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider".
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace hewn
