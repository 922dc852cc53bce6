// A character that follows paths on the navigation mesh. With a non-kinematic Rigidbody it
// moves by setting the body's velocity, so that physics contacts and triggers still happen to
// it; otherwise it moves its transform.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/navigation/PathQuery.h"
#include "platform/physics/Physics.h"

namespace hewn {

class Navigation;

// What the navigation backend reports back to the agent after each step and command.
struct NavMeshAgentSimState {
    Vec3 destination;
    bool hasDestination = false;
    bool stopped = false;
    bool pathPending = false;
    bool hasPath = false;
    bool onNavMesh = false;
    float remainingDistance = kInfinity;
    Vec3 velocity;
    PathStatus pathStatus = PathStatus::None;
    void* backend = nullptr;
};

class NavMeshAgent : public Component {
  public:
    static void reflect(FieldTable<NavMeshAgent>& t) {
        t.field("speed", &NavMeshAgent::speed)
            .field("acceleration", &NavMeshAgent::acceleration)
            .field("angularSpeed", &NavMeshAgent::angularSpeed)
            .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .field("radius", &NavMeshAgent::radius)
            .field("height", &NavMeshAgent::height)
            .field("baseOffset", &NavMeshAgent::baseOffset)
            .field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance)
            .field("updateRotation", &NavMeshAgent::updateRotation);
    }

    float speed = 3.5f;          // metres per second
    float acceleration = 8;      // metres per second squared
    float angularSpeed = 120;    // degrees per second the heading turns toward the motion
    float stoppingDistance = 0;  // arrives this far from the destination
    float radius = 0.5f;
    float height = 2;
    float baseOffset = 0;           // pivot height above the mesh, for an agent without a body
    bool obstacleAvoidance = true;  // steer around other agents
    bool updateRotation = true;

    // Plans a path and walks it. A new destination also lifts the halt flag. False when the
    // point is nowhere near the mesh (the agent then stays as it is).
    bool setDestination(Vec3 target);
    Vec3 destination() const { return sim_.destination; }
    // Puts the agent at a point at once, without walking; it keeps its destination.
    bool warp(Vec3 position);
    // The halt flag: a halted agent stands still, keeping its path.
    bool isStopped() const { return sim_.stopped; }
    void setIsStopped(bool stopped);
    // Forgets the path and the destination.
    void resetPath();

    bool hasPath() const { return sim_.hasPath; }
    bool pathPending() const { return sim_.pathPending; }
    // Along the path to the destination; infinity while unknown.
    float remainingDistance() const { return sim_.remainingDistance; }
    Vec3 velocity() const { return sim_.velocity; }
    bool isOnNavMesh() const { return sim_.onNavMesh; }
    PathStatus pathStatus() const { return sim_.pathStatus; }
    // A path from the agent to target, without walking it.
    bool calculatePath(Vec3 target, NavMeshPath& path) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Navigation;
    NavMeshAgentSimState sim_;
    Navigation* nav_ = nullptr;
};

}  // namespace hewn
