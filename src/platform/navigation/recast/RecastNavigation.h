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

#include "platform/navigation/CrowdNavigation.h"
#include "platform/navigation/recast/NavMeshBuilder.h"

namespace hewn {
class Engine;
}  // namespace hewn

namespace hewn::recast {

// Query and crowd come from Detour's allocator, so each is released by the matching Detour
// function rather than by delete.
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Supplies the raw Detour calls behind CrowdNavigation's private virtual functions. Agents are
// known here only by their crowd index.
class RecastNavigation final : public CrowdNavigation {
  public:
    explicit RecastNavigation(Engine& engine) : CrowdNavigation(engine) {}

    bool build(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry) override;
    void clear() override;
    bool hasNavMesh() const override { return mesh_ != nullptr; }
    int polygonCount() const override;

  private:
    // Stricter than hasNavMesh. The overrides below use query_ and crowd_ without a null test, so
    // this must hold before they are called.
    bool hasCrowd() const override { return crowd_ && query_; }
    NavPolyRef nearestPoly(Vec3 p, Vec3 halfExtents, Vec3& onMesh) const override;
    void findPath(NavPolyRef startRef, NavPolyRef endRef, Vec3 start, Vec3 end,
                  NavMeshPath& path) const override;
    int addAgent(Vec3 position, const CrowdAgentParams& params) override;
    void removeAgent(int index) override;
    void setAgentParams(int index, const CrowdAgentParams& params) override;
    void placeAgent(int index, NavPolyRef ref, Vec3 position) override;
    void slideAgent(int index, Vec3 position) override;
    void requestMoveTarget(int index, NavPolyRef ref, Vec3 position) override;
    void resetMoveTarget(int index) override;
    void zeroVelocities(int index) override;
    CrowdAgentState agentState(int index) const override;
    void updateCrowd(float dt) override;

    // Declared before the query and the crowd, so it is destroyed after them; both point into it.
    NavMeshPtr mesh_;
    // A full copy of the settings and geometry, set and cleared together with mesh_.
    std::optional<std::pair<NavMeshBuildSettings, NavMeshGeometry>> builtFrom_;  // mesh_'s input
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    // Detour's default filter accepts any polygon with a non-zero flag, which the builder gives to
    // walkable ones.
    dtQueryFilter filter_;
};

}  // namespace hewn::recast
