// Navigation on Detour: the mesh, its queries, and a DetourCrowd that steers the agents.
#pragma once
#ifndef HEWN_BACKEND_RECAST  // set by the build for this backend's own library only
#error \
    "platform/navigation/recast/RecastNavigation.h belongs to the Recast/Detour navigation backend: reach it through its facility's header"
#endif

#include <DetourCrowd.h>         // dtCrowd
#include <DetourNavMeshQuery.h>  // dtNavMeshQuery

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/navigation/Navigation.h"
#include "platform/navigation/recast/NavMeshBuilder.h"

namespace hewn {
class Engine;
class NavMeshAgent;
}  // namespace hewn

namespace hewn::recast {

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

class RecastNavigation final : public Navigation {
  public:
    explicit RecastNavigation(Engine& engine);
    ~RecastNavigation() override;

    bool build(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry) override;
    void clear() override;
    bool hasNavMesh() const override { return mesh_ != nullptr; }
    int polygonCount() const override;
    bool calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const override;
    std::optional<Vec3> samplePosition(Vec3 position, float maxDistance) const override;

    void physicsStep(Engine& engine, double dt) override;
    void sceneUnloading(Engine&) override { clear(); }

  private:
    struct Agent {
        NavMeshAgent* agent = nullptr;
        int index = -1;  // in the crowd, or -1 while off the mesh or without one
        bool arrived = false;
        dtCrowdAgentParams applied{};
    };

    void attach(NavMeshAgent& a) override;
    void detach(NavMeshAgent& a) override;
    bool setDestination(NavMeshAgent& a, Vec3 target) override;
    bool warp(NavMeshAgent& a, Vec3 position) override;
    void setStopped(NavMeshAgent& a, bool stopped) override;
    void resetPath(NavMeshAgent& a) override;

    Agent* recordOf(NavMeshAgent& a) const;
    // The nearest polygon within a growing search box, up to maxReach sideways.
    bool nearest(Vec3 p, float maxReach, dtPolyRef& ref, Vec3& onMesh) const;
    void join(Agent& r);
    void leave(Agent& r);
    dtCrowdAgentParams paramsOf(const NavMeshAgent& a) const;
    void requestMove(Agent& r);
    void halt(Agent& r);
    void place(Agent& r, dtPolyRef ref, Vec3 onMesh);
    void followBody(Agent& r);
    void steer(Agent& r, float dt);
    void turn(NavMeshAgent& a, Vec3 velocity, float dt);
    void report(Agent& r);
    float remainingDistance(const dtCrowdAgent& ag) const;
    Vec3 feetOf(const NavMeshAgent& a) const;

    Engine& engine_;
    NavMeshPtr mesh_;
    std::optional<std::pair<NavMeshBuildSettings, NavMeshGeometry>> builtFrom_;  // mesh_'s input
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    dtQueryFilter filter_;
    std::vector<std::unique_ptr<Agent>> agents_;
};

}  // namespace hewn::recast
