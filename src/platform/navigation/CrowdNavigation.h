// Navigation whose agents walk in a DetourCrowd-like crowd: the rules for joining it, sending,
// halting and warping agents, keeping them on their bodies, steering, turning and reporting,
// over the few raw mesh and crowd calls each backend makes with its own library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/Navigation.h"

namespace hewn {

class Engine;
class NavMeshAgent;

// A polygon of the backend's mesh; 0 for none.
using NavPolyRef = uint64_t;

// What an agent is added to the crowd with, worked out from its component's fields.
struct CrowdAgentParams {
    float radius = 0, height = 0, maxAcceleration = 0, maxSpeed = 0;
    float collisionQueryRange = 0, pathOptimizationRange = 0, separationWeight = 0;
    bool anticipateTurns = false, optimizeVisibility = false, optimizeTopology = false;
    bool obstacleAvoidance = false;
    int32_t obstacleAvoidanceType = 0;  // which of the crowd's avoidance set-ups
};

// What the rules read of a crowd agent.
struct CrowdAgentState {
    static constexpr int kMaxCorners = 4;  // the crowd's look-ahead along its corridor
    enum class Target {
        None,     // no move target, or a request that failed
        Pending,  // requested, waiting for the path queue or the path
        Valid,    // following a path to the target
    };
    Vec3 position, velocity, target;
    Target targetState = Target::None;
    bool partial = false;  // the path found stops short of the target
    int cornerCount = 0;
    Vec3 corners[kMaxCorners];
    bool lastCornerIsEnd = false;  // the last corner is the path's end
};

class CrowdNavigation : public Navigation {
  public:
    ~CrowdNavigation() override;

    bool calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const final;
    std::optional<Vec3> samplePosition(Vec3 position, float maxDistance) const final;

    void physicsStep(Engine& engine, double dt) final;
    void sceneUnloading(Engine&) final { clear(); }

  protected:
    explicit CrowdNavigation(Engine& engine) : engine_(engine) {}

    static constexpr int kMaxAgents = 128;
    static constexpr int kMaxQueryNodes = 4096;
    static constexpr int kMaxPathPolys = 256;
    static constexpr int kMaxPathCorners = 64;

    Engine& engine() const { return engine_; }
    // Around a new crowd: every agent is out of the old one (which goes without being told),
    // the new one must take the widest of them, and they all join it.
    void forgetCrowd();
    float crowdRadius(const NavMeshBuildSettings& settings) const;
    void joinCrowd();

  private:
    struct Agent {
        NavMeshAgent* agent = nullptr;
        int index = -1;  // in the crowd, or -1 while off the mesh or without one
        bool arrived = false;
        CrowdAgentParams applied;
    };

    // The backend's raw calls, made only while hasCrowd(); the agent ones on an index addAgent
    // gave.
    virtual bool hasCrowd() const = 0;
    // findNearestPoly: the polygon (0 for none) and the point on it.
    virtual NavPolyRef nearestPoly(Vec3 p, Vec3 halfExtents, Vec3& onMesh) const = 0;
    // The straight path's corners between two points on the mesh (none when there is no path),
    // Partial when its polygons stop short of the end's.
    virtual void findPath(NavPolyRef startRef, NavPolyRef endRef, Vec3 start, Vec3 end,
                          NavMeshPath& path) const = 0;
    // An index in the crowd, or -1 when it is full.
    virtual int addAgent(Vec3 position, const CrowdAgentParams& params) = 0;
    virtual void removeAgent(int index) = 0;
    virtual void setAgentParams(int index, const CrowdAgentParams& params) = 0;
    // On the mesh at once: position, corridor and boundary reset, walking, no speed.
    virtual void placeAgent(int index, NavPolyRef ref, Vec3 position) = 0;
    // Slides the agent's corridor along the mesh to the point (dtPathCorridor::movePosition).
    virtual void slideAgent(int index, Vec3 position) = 0;
    virtual void requestMoveTarget(int index, NavPolyRef ref, Vec3 position) = 0;
    virtual void resetMoveTarget(int index) = 0;
    // Velocities and desired speed to zero.
    virtual void zeroVelocities(int index) = 0;
    virtual CrowdAgentState agentState(int index) const = 0;
    virtual void updateCrowd(float dt) = 0;

    // Called by the agents.
    void attach(NavMeshAgent& a) final;
    void detach(NavMeshAgent& a) final;
    bool setDestination(NavMeshAgent& a, Vec3 target) final;
    bool warp(NavMeshAgent& a, Vec3 position) final;
    void setStopped(NavMeshAgent& a, bool stopped) final;
    void resetPath(NavMeshAgent& a) final;

    Agent* recordOf(NavMeshAgent& a) const;
    // The nearest polygon within a growing search box, up to maxReach sideways.
    bool nearest(Vec3 p, float maxReach, NavPolyRef& ref, Vec3& onMesh) const;
    void join(Agent& r);
    void leave(Agent& r);
    void requestMove(Agent& r);
    void halt(Agent& r);
    void followBody(Agent& r);
    void steer(Agent& r, float dt);
    void report(Agent& r);

    Engine& engine_;
    std::vector<std::unique_ptr<Agent>> agents_;
};

}  // namespace hewn
