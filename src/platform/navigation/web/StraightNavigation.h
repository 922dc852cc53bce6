// The web build's stand-in navigation: no navigation mesh, only the walkable triangles given to
// build(). Paths are straight lines to the nearest walkable point and agents steer straight at
// their destination, leaving obstacles to physics. The native build's Recast/Detour backend
// (and, later, the browser's Recast/Detour through a JavaScript bridge) is what plans round them.
#pragma once
#ifndef HEWN_BACKEND_NAV_WEB  // set by the build for this backend's own library only
#error \
    "platform/navigation/web/StraightNavigation.h belongs to the web navigation backend: reach it through its facility's header"
#endif

#include <memory>
#include <vector>

#include "platform/navigation/Navigation.h"

namespace hewn::web {

class StraightNavigation final : public Navigation {
  public:
    explicit StraightNavigation(Engine& engine) : engine_(engine) {}
    ~StraightNavigation() override;

    bool build(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry) override;
    void clear() override;
    bool hasNavMesh() const override { return !ground_.empty(); }
    int polygonCount() const override { return static_cast<int>(ground_.size()); }
    bool calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const override;
    std::optional<Vec3> samplePosition(Vec3 position, float maxDistance) const override;

    void physicsStep(Engine& engine, double dt) override;
    void sceneUnloading(Engine&) override { clear(); }

  private:
    struct Triangle {
        Vec3 a, b, c;
    };
    struct Agent {
        NavMeshAgent* agent = nullptr;
        bool arrived = false;
        Vec3 target;  // the destination on the ground
        Vec3 velocity;
    };

    void attach(NavMeshAgent& a) override;
    void detach(NavMeshAgent& a) override;
    bool setDestination(NavMeshAgent& a, Vec3 target) override;
    bool warp(NavMeshAgent& a, Vec3 position) override;
    void setStopped(NavMeshAgent& a, bool stopped) override;
    void resetPath(NavMeshAgent& a) override;

    Agent* recordOf(NavMeshAgent& a) const;
    std::optional<Vec3> nearest(Vec3 p, float maxReach) const;
    void steer(Agent& r, float dt);
    void report(Agent& r);

    Engine& engine_;
    std::vector<Triangle> ground_;
    std::vector<std::unique_ptr<Agent>> agents_;
};

}  // namespace hewn::web
