// Navigation in the browser: Recast/Detour and DetourCrowd of @recast-navigation/wasm through
// web/navigation.js, under the same crowd rules (CrowdNavigation) as the desktop's.
#pragma once
#ifndef HEWN_BACKEND_NAV_WEB  // set by the build for this backend's own library only
#error \
    "platform/navigation/web/WebRecastNavigation.h belongs to the web navigation backend: reach it through its facility's header"
#endif

#include <cstdint>

#include "platform/navigation/CrowdNavigation.h"
#include "platform/navigation/web/RecastBridge.h"

namespace hewn {
class Engine;
}  // namespace hewn

namespace hewn::web {

// A mesh of the JavaScript side, with its queries and crowd; freed with the handle.
class MeshHandle {
  public:
    MeshHandle() = default;
    explicit MeshHandle(int32_t id) : id_(id) {}
    MeshHandle(MeshHandle&& o) noexcept : id_(o.release()) {}
    MeshHandle& operator=(MeshHandle&& o) noexcept;
    MeshHandle(const MeshHandle&) = delete;
    MeshHandle& operator=(const MeshHandle&) = delete;
    ~MeshHandle() { reset(); }
    int32_t id() const { return id_; }
    explicit operator bool() const { return id_ > 0; }
    void reset();

  private:
    int32_t release() {
        int32_t id = id_;
        id_ = 0;
        return id;
    }
    int32_t id_ = 0;
};

class WebRecastNavigation final : public CrowdNavigation {
  public:
    explicit WebRecastNavigation(Engine& engine) : CrowdNavigation(engine) {}

    bool build(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry) override;
    void clear() override;
    bool hasNavMesh() const override { return static_cast<bool>(mesh_); }
    int polygonCount() const override;

  private:
    bool hasCrowd() const override { return static_cast<bool>(mesh_); }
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

    MeshHandle mesh_;  // set up with its queries and crowd, or none
};

}  // namespace hewn::web
