// The voxel grid of a navigation mesh build, worked out from the build settings and the level's
// geometry: the one set of numbers every navigation backend builds with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/navigation/Navigation.h"

namespace hewn {

struct NavMeshGrid {
    float cellSize = 0, cellHeight = 0, walkableSlope = 0;          // metres, metres, degrees
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;  // in voxels
    int maxEdgeLength = 0;
    float maxSimplificationError = 0;
    int minRegionArea = 0, mergeRegionArea = 0;  // in cells
    int maxVertsPerPoly = 0;
    float detailSampleDistance = 0, detailSampleMaxError = 0;
    float bmin[3]{}, bmax[3]{};
    int width = 0, height = 0;  // cells across x and z
};

// The geometry flattened into `verts` (x, y, z per vertex) and its grid; nothing, with the reason
// in `error`, when it makes no mesh at these settings: nothing to build on, a triangle naming a
// vertex that does not exist, or a grid too large.
std::optional<NavMeshGrid> navMeshGrid(const NavMeshBuildSettings& settings,
                                       const NavMeshGeometry& geometry, std::vector<float>& verts,
                                       std::string& error);

}  // namespace hewn
