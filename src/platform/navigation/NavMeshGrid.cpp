// The voxel grid of a navigation mesh build, shared by the navigation backends.
#include "platform/navigation/NavMeshGrid.h"

#include <algorithm>
#include <cmath>

namespace hewn {

namespace {

// Unusable geometry is refused first, then the vertices are flattened, the settings in metres
// become voxel counts, and the bounding box gives the grid its size. Settings that are too small
// or not finite fall back to a floor, which keeps the cell sizes above zero for the divisions that
// follow. A grid is returned only when its cell count passes the last check.
float positive(float v, float floor) {
    return std::isfinite(v) ? std::max(v, floor) : floor;
}

}  // namespace

std::optional<NavMeshGrid> navMeshGrid(const NavMeshBuildSettings& s,
                                       const NavMeshGeometry& geometry, std::vector<float>& verts,
                                       std::string& error) {
    const auto nv = static_cast<int>(geometry.vertices.size());
    if (nv == 0 || geometry.triangles.size() < 3) {
        error = "no static colliders to build on";
        return std::nullopt;
    }
    // Each index is checked before use, since the builders will look up vertices by it.
    for (int32_t i : geometry.triangles)
        if (i < 0 || i >= nv) {
            error = "a triangle names a vertex that does not exist";
            return std::nullopt;
        }
    verts.clear();
    verts.reserve(static_cast<size_t>(nv) * 3);
    for (Vec3 v : geometry.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});

    NavMeshGrid g;
    g.cellSize = positive(s.cellSize, 0.05f);
    g.cellHeight = positive(s.cellHeight, 0.02f);
    g.walkableSlope = std::clamp(s.agentSlope, 0.0f, 89.0f);
    // Rounding goes against the agent: with cells 0.3 high, a height of 2 needs 7 voxels and a
    // climb of 0.5 allows 1. The radius is rounded up too.
    g.walkableHeight =
        std::max(3, static_cast<int>(std::ceil(positive(s.agentHeight, 0) / g.cellHeight)));
    g.walkableClimb = static_cast<int>(std::floor(positive(s.agentClimb, 0) / g.cellHeight));
    g.walkableRadius = static_cast<int>(std::ceil(positive(s.agentRadius, 0) / g.cellSize));
    g.maxEdgeLength = static_cast<int>(12 / g.cellSize);
    g.maxSimplificationError = 1.3f;
    float cellArea = g.cellSize * g.cellSize;
    g.minRegionArea = static_cast<int>(positive(s.minRegionArea, 0) / cellArea);
    // Areas become cell counts: with cells of 0.5, a minimum of 2 square metres is 8 cells, while
    // merging uses at least 20 square metres, or 80 cells.
    g.mergeRegionArea = static_cast<int>(std::max(positive(s.minRegionArea, 0), 20.0f) / cellArea);
    g.maxVertsPerPoly = 6;
    g.detailSampleDistance = 6 * g.cellSize;
    g.detailSampleMaxError = g.cellHeight;
    // Recast's own bounds and grid size (rcCalcBounds, rcCalcGridSize).
    std::copy(verts.begin(), verts.begin() + 3, g.bmin);
    // Both corners start at the first vertex; starting at zero would stretch the box to the
    // origin.
    std::copy(verts.begin(), verts.begin() + 3, g.bmax);
    for (size_t i = 3; i + 2 < verts.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            g.bmin[k] = std::min(g.bmin[k], verts[i + k]);
            g.bmax[k] = std::max(g.bmax[k], verts[i + k]);
        }
    // Rounded to the nearest cell: 10.3 metres at 0.5 gives 21.
    g.width = static_cast<int>((g.bmax[0] - g.bmin[0]) / g.cellSize + 0.5f);
    g.height = static_cast<int>((g.bmax[2] - g.bmin[2]) / g.cellSize + 0.5f);
    // A grid of 4000 by 4000 just passes. Geometry less than half a cell wide along x or z rounds
    // to 0 cells and is refused here as well.
    if (g.width <= 0 || g.height <= 0 || static_cast<long>(g.width) * g.height > 16'000'000L) {
        error = "the level is too large for cell size " + std::to_string(g.cellSize);
        return std::nullopt;
    }
    return g;
}

}  // namespace hewn
