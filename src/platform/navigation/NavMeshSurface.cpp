// Collecting the level's static colliders and handing them to the navigation system.
#include "platform/navigation/NavMeshSurface.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshLibrary.h"

namespace hewn {

namespace {

// Ground and obstacles: solid, switched on, not carried by a dynamic body, not an agent's own.
bool isStaticGeometry(const Collider& c, uint32_t mask) {
    if (!c.isActiveAndEnabled() || c.isTrigger()) return false;
    if ((mask & layerBit(c.gameObject().layer())) == 0) return false;
    // A collider without a body, or on a kinematic one, counts as ground where it stands now; the
    // mesh doesn't follow it if it moves later.
    if (Rigidbody* rb = c.attachedRigidbody(); rb && !rb->isKinematic()) return false;
    // The search climbs the parents, so a collider on a child object of an agent is left out too.
    // Otherwise the agent's own shape would be built into the mesh it walks on.
    return c.gameObject().getComponentInParent<NavMeshAgent>() == nullptr;
}

}  // namespace

NavMeshBuildSettings NavMeshSurface::settings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.minRegionArea = minRegionArea;
    return s;
}

NavMeshGeometry NavMeshSurface::collectGeometry() const {
    NavMeshGeometry g;
    MeshLibrary meshes(engine().resources().roots(), engine().log());
    // The cast makes the field usable as a bit set: the default of -1 becomes 32 set bits, which
    // lets every layer through.
    auto mask = static_cast<uint32_t>(layerMask);
    for (Collider* c : scene().findObjectsOfType<Collider>()) {
        if (!isStaticGeometry(*c, mask)) continue;
        if (childrenOnly && !c->transform().isChildOf(transform())) continue;
        // Each collider adds to the same two lists, so the result is one triangle soup in world
        // space.
        appendColliderTriangles(*c, meshes, g.vertices, g.triangles);
    }
    return g;
}

bool NavMeshSurface::buildNavMesh() {
    // Looked up before anything is collected, so a missing system costs no walk over the scene.
    Navigation* nav = engine().system<Navigation>();
    if (!nav) {
        engine().log().error("NavMeshSurface on '" + gameObject().name() +
                             "': no navigation system to build into");
        return false;
    }
    return nav->build(settings(), collectGeometry());
}

}  // namespace hewn
