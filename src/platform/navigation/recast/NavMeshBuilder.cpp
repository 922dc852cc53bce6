// The solo-mesh Recast pipeline: rasterise, filter, erode by the agent radius, regions,
// contours, polygons with height detail, then Detour data.
#include "platform/navigation/recast/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>  // dtCreateNavMeshData
#include <Recast.h>                // the voxel pipeline

#include <algorithm>
#include <cmath>
#include <vector>

namespace hewn::recast {

void NavMeshDeleter::operator()(dtNavMesh* m) const {
    dtFreeNavMesh(m);
}

namespace {

// Frees every Recast stage when the build returns, however it returns.
struct Stages {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~Stages() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

float positive(float v, float floor) {
    return std::isfinite(v) ? std::max(v, floor) : floor;
}

rcConfig configFor(const NavMeshBuildSettings& s, const std::vector<float>& verts) {
    rcConfig cfg{};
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
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

}  // namespace

NavMeshPtr buildNavMesh(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry,
                        std::string& error) {
    const auto nv = static_cast<int>(geometry.vertices.size());
    const auto nt = static_cast<int>(geometry.triangles.size() / 3);
    if (nv == 0 || nt == 0) {
        error = "no static colliders to build on";
        return nullptr;
    }
    for (int32_t i : geometry.triangles)
        if (i < 0 || i >= nv) {
            error = "a triangle names a vertex that does not exist";
            return nullptr;
        }
    std::vector<float> verts;
    verts.reserve(static_cast<size_t>(nv) * 3);
    for (Vec3 v : geometry.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    const int* tris = geometry.triangles.data();

    rcConfig cfg = configFor(settings, verts);
    if (cfg.width <= 0 || cfg.height <= 0 ||
        static_cast<long>(cfg.width) * cfg.height > 16'000'000L) {
        error = "the level is too large for cell size " + std::to_string(cfg.cs);
        return nullptr;
    }
    rcContext ctx(false);
    Stages st;
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    // Walkable means (b - a) x (c - a) points up within the slope limit.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris, nt, areas.data());
    bool ok = rcCreateHeightfield(&ctx, *st.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                  cfg.cs, cfg.ch) &&
              rcRasterizeTriangles(&ctx, verts.data(), nv, tris, areas.data(), nt, *st.solid,
                                   cfg.walkableClimb);
    if (ok) {
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *st.solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.solid);
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid,
                                       *st.compact) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *st.compact) &&
             rcBuildDistanceField(&ctx, *st.compact) &&
             rcBuildRegions(&ctx, *st.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *st.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                             *st.contours) &&
             rcBuildPolyMesh(&ctx, *st.contours, cfg.maxVertsPerPoly, *st.polys) &&
             rcBuildPolyMeshDetail(&ctx, *st.polys, *st.compact, cfg.detailSampleDist,
                                   cfg.detailSampleMaxError, *st.detail);
    }
    if (!ok) {
        error = "Recast could not build the mesh (out of memory or too many polygons)";
        return nullptr;
    }
    rcPolyMesh& pm = *st.polys;
    if (pm.npolys == 0) {
        error = "nothing walkable: no upward ground wide and high enough for the agent";
        return nullptr;
    }
    if (pm.nverts >= 0xffff) {
        error = "too many vertices for one tile; use a larger cell size";
        return nullptr;
    }
    for (int i = 0; i < pm.npolys; ++i) pm.flags[i] = pm.areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = st.detail->meshes;
    p.detailVerts = st.detail->verts;
    p.detailVertsCount = st.detail->nverts;
    p.detailTris = st.detail->tris;
    p.detailTriCount = st.detail->ntris;
    p.walkableHeight = settings.agentHeight;
    p.walkableRadius = settings.agentRadius;
    p.walkableClimb = settings.agentClimb;
    std::copy(pm.bmin, pm.bmin + 3, p.bmin);
    std::copy(pm.bmax, pm.bmax + 3, p.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "Detour could not take the polygons";
        return nullptr;
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "Detour could not load the mesh";
        return nullptr;
    }
    return mesh;
}

}  // namespace hewn::recast
