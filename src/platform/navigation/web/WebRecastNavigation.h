// Navigation in the browser: Recast/Detour and DetourCrowd of @recast-navigation/wasm through
// web/navigation.js, driven as the desktop's navigation/recast/RecastNavigation drives its own.
#pragma once
#ifndef HEWN_BACKEND_NAV_WEB  // set by the build for this backend's own library only
#error \
    "platform/navigation/web/WebRecastNavigation.h belongs to the web navigation backend: reach it through its facility's header"
#endif

#include <memory>
#include <vector>

#include "platform/navigation/Navigation.h"
#include "platform/navigation/web/RecastBridge.h"

namespace hewn {
class Engine;
class NavMeshAgent;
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

class WebRecastNavigation final : public Navigation {
  public:
    explicit WebRecastNavigation(Engine& engine);
    ~WebRecastNavigation() override;

    bool build(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry) override;
    void clear() override;
    bool hasNavMesh() const override { return static_cast<bool>(mesh_); }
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
        AgentParams applied{};
    };

    void attach(NavMeshAgent& a) override;
    void detach(NavMeshAgent& a) override;
    bool setDestination(NavMeshAgent& a, Vec3 target) override;
    bool warp(NavMeshAgent& a, Vec3 position) override;
    void setStopped(NavMeshAgent& a, bool stopped) override;
    void resetPath(NavMeshAgent& a) override;

    Agent* recordOf(NavMeshAgent& a) const;
    // The nearest polygon within a growing search box, up to maxReach sideways.
    bool nearest(Vec3 p, float maxReach, uint32_t& ref, Vec3& onMesh) const;
    AgentState stateOf(const Agent& r) const;
    void join(Agent& r);
    void leave(Agent& r);
    AgentParams paramsOf(const NavMeshAgent& a) const;
    void requestMove(Agent& r);
    void halt(Agent& r);
    void place(Agent& r, uint32_t ref, Vec3 onMesh);
    void followBody(Agent& r);
    void steer(Agent& r, float dt);
    void turn(NavMeshAgent& a, Vec3 velocity, float dt);
    void report(Agent& r);
    Vec3 feetOf(const NavMeshAgent& a) const;

    Engine& engine_;
    MeshHandle mesh_;
    std::vector<std::unique_ptr<Agent>> agents_;
};

}  // namespace hewn::web
