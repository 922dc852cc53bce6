// rcConfig from the build settings, with the bounds and grid size of rcCalcBounds and
// rcCalcGridSize: the same numbers as navigation/recast/NavMeshBuilder.cpp's configFor.
#include "platform/navigation/web/NavMeshConfig.h"

#include <algorithm>
#include <cmath>

namespace hewn::web {

namespace {

float positive(float v, float floor) {
    return std::isfinite(v) ? std::max(v, floor) : floor;
}

void calcBounds(const std::vector<float>& verts, float* bmin, float* bmax) {
    std::copy(verts.begin(), verts.begin() + 3, bmin);
    std::copy(verts.begin(), verts.begin() + 3, bmax);
    for (size_t i = 3; i + 2 < verts.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], verts[i + k]);
            bmax[k] = std::max(bmax[k], verts[i + k]);
        }
}

}  // namespace

std::vector<float> flatVertices(const NavMeshGeometry& geometry) {
    std::vector<float> verts;
    verts.reserve(geometry.vertices.size() * 3);
    for (Vec3 v : geometry.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    return verts;
}

std::optional<BuildConfig> buildConfigFor(const NavMeshBuildSettings& s,
                                          const NavMeshGeometry& geometry,
                                          const std::vector<float>& verts, std::string& error) {
    const auto nv = static_cast<int>(geometry.vertices.size());
    if (nv == 0 || geometry.triangles.size() < 3) {
        error = "no static colliders to build on";
        return std::nullopt;
    }
    for (int32_t i : geometry.triangles)
        if (i < 0 || i >= nv) {
            error = "a triangle names a vertex that does not exist";
            return std::nullopt;
        }
    BuildConfig cfg;
    cfg.cs = positive(s.cellSize, 0.05f);
    cfg.ch = positive(s.cellHeight, 0.02f);
    cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.0f);
    cfg.walkableHeight =
        std::max(3, static_cast<int>(std::ceil(positive(s.agentHeight, 0) / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(positive(s.agentClimb, 0) / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(positive(s.agentRadius, 0) / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    float cellArea = cfg.cs * cfg.cs;
    cfg.minRegionArea = static_cast<int>(positive(s.minRegionArea, 0) / cellArea);
    cfg.mergeRegionArea =
        static_cast<int>(std::max(positive(s.minRegionArea, 0), 20.0f) / cellArea);
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    calcBounds(verts, cfg.bmin, cfg.bmax);
    cfg.width = static_cast<int>((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs + 0.5f);
    cfg.height = static_cast<int>((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs + 0.5f);
    // Detour keeps the sizes as given, not as voxels.
    cfg.agentHeight = s.agentHeight;
    cfg.agentRadius = s.agentRadius;
    cfg.agentClimb = s.agentClimb;
    if (cfg.width <= 0 || cfg.height <= 0 ||
        static_cast<long>(cfg.width) * cfg.height > 16'000'000L) {
        error = "the level is too large for cell size " + std::to_string(cfg.cs);
        return std::nullopt;
    }
    return cfg;
}

}  // namespace hewn::web
