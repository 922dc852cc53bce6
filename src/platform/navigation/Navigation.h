// The navigation facility: a mesh built at run time from static geometry, path queries, and
// the crowd that steers every NavMeshAgent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/navigation/PathQuery.h"

namespace hewn {

class Engine;
class ComponentRegistry;
class NavMeshAgent;
struct NavMeshAgentSimState;

// How the walkable surface is made; NavMeshSurface fills it from its fields.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // kept clear of every obstacle
    float agentHeight = 2;     // headroom needed
    float agentClimb = 0.4f;   // highest step walked up
    float agentSlope = 45;     // steepest walkable slope, degrees
    float cellSize = 0.3f;     // horizontal voxel size
    float cellHeight = 0.2f;   // vertical voxel size
    float minRegionArea = 2;   // square metres; smaller islands are dropped
};

// Triangles in world space, three indices each, wound so that (b - a) x (c - a) points out of
// the surface (up for walkable ground).
struct NavMeshGeometry {
    std::vector<Vec3> vertices;
    std::vector<int32_t> triangles;
};

class Navigation : public EngineSystem {
  public:
    ~Navigation() override = default;

    // Replaces the mesh; agents stay where they are and keep their destinations. False (with a
    // message on the log) when nothing walkable came out of the geometry.
    virtual bool build(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry) = 0;
    virtual void clear() = 0;
    virtual bool hasNavMesh() const = 0;
    virtual int polygonCount() const = 0;

    // A path from start to end; false (status None) when there is none at all.
    virtual bool calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const = 0;
    NavMeshPath calculatePath(Vec3 start, Vec3 end) const {
        NavMeshPath p;
        calculatePath(start, end, p);
        return p;
    }
    // The nearest point of the mesh within maxDistance.
    virtual std::optional<Vec3> samplePosition(Vec3 position, float maxDistance) const = 0;

    // Steers the agents before the physics step moves their bodies.
    int order() const override { return -100; }

  protected:
    static NavMeshAgentSimState& simState(NavMeshAgent& a);

  private:
    friend class NavMeshAgent;
    // Called by the agents.
    virtual void attach(NavMeshAgent& a) = 0;
    virtual void detach(NavMeshAgent& a) = 0;
    virtual bool setDestination(NavMeshAgent& a, Vec3 target) = 0;
    virtual bool warp(NavMeshAgent& a, Vec3 position) = 0;
    virtual void setStopped(NavMeshAgent& a, bool stopped) = 0;
    virtual void resetPath(NavMeshAgent& a) = 0;
};

// "NavMeshSurface", "NavMeshAgent".
void registerNavigationComponents(ComponentRegistry& registry);

}  // namespace hewn
