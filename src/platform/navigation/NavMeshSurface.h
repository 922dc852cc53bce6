// The walkable surface of a level: builds the navigation mesh from the scene's static
// colliders (solid ones not moved by a dynamic body, and not on a navigation agent).
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"

namespace hewn {

class NavMeshSurface : public Component {
  public:
    static void reflect(FieldTable<NavMeshSurface>& t) {
        t.field("agentRadius", &NavMeshSurface::agentRadius)
            .field("agentHeight", &NavMeshSurface::agentHeight)
            .field("agentClimb", &NavMeshSurface::agentClimb)
            .field("agentSlope", &NavMeshSurface::agentSlope)
            .field("cellSize", &NavMeshSurface::cellSize)
            .field("cellHeight", &NavMeshSurface::cellHeight)
            .field("minRegionArea", &NavMeshSurface::minRegionArea)
            .field("layerMask", &NavMeshSurface::layerMask)
            .field("childrenOnly", &NavMeshSurface::childrenOnly);
    }

    float agentRadius = 0.5f;
    float agentHeight = 2;
    float agentClimb = 0.4f;
    float agentSlope = 45;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float minRegionArea = 2;
    int32_t layerMask = -1;     // layers whose colliders count (all)
    bool childrenOnly = false;  // only colliders under this object

    // Builds the mesh again from what the scene holds now. False when there is no navigation
    // system or nothing walkable (reported on the log).
    bool buildNavMesh();
    // The geometry buildNavMesh would use.
    NavMeshGeometry collectGeometry() const;
    NavMeshBuildSettings settings() const;
};

}  // namespace hewn
