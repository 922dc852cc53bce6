// The bridge's build configuration: the shared grid, with the agent's sizes as Detour keeps
// them.
#include "platform/navigation/web/NavMeshConfig.h"

#include <algorithm>

#include "platform/navigation/NavMeshGrid.h"

namespace hewn::web {

// Fills verts as well as returning the configuration; the two belong together, since the bounds
// and cell counts are worked out from the same geometry.
std::optional<BuildConfig> buildConfigFor(const NavMeshBuildSettings& s,
                                          const NavMeshGeometry& geometry,
                                          std::vector<float>& verts, std::string& error) {
    std::optional<NavMeshGrid> g = navMeshGrid(s, geometry, verts, error);
    // navMeshGrid has already written the reason into error.
    if (!g) return std::nullopt;
    BuildConfig cfg;
    cfg.width = g->width;
    cfg.height = g->height;
    std::copy(g->bmin, g->bmin + 3, cfg.bmin);
    std::copy(g->bmax, g->bmax + 3, cfg.bmax);
    cfg.cs = g->cellSize;
    cfg.ch = g->cellHeight;
    cfg.walkableSlopeAngle = g->walkableSlope;
    // Height, climb and radius are voxel counts here. With cells 0.2 high, a 2 unit agent takes 10
    // of them, while agentHeight below stays 2.
    cfg.walkableHeight = g->walkableHeight;
    cfg.walkableClimb = g->walkableClimb;
    cfg.walkableRadius = g->walkableRadius;
    cfg.maxEdgeLen = g->maxEdgeLength;
    cfg.maxSimplificationError = g->maxSimplificationError;
    cfg.minRegionArea = g->minRegionArea;
    cfg.mergeRegionArea = g->mergeRegionArea;
    cfg.maxVertsPerPoly = g->maxVertsPerPoly;
    cfg.detailSampleDist = g->detailSampleDistance;
    cfg.detailSampleMaxError = g->detailSampleMaxError;
    // Detour keeps the sizes as given, not as voxels.
    cfg.agentHeight = s.agentHeight;
    // Together with the height and climb, these fill the last three words of BuildConfig.
    cfg.agentRadius = s.agentRadius;
    cfg.agentClimb = s.agentClimb;
    return cfg;
}

}  // namespace hewn::web
