// The solo-mesh Recast pipeline: rasterise, filter, erode by the agent radius, regions,
// contours, polygons with height detail, then Detour data.
#include "platform/navigation/recast/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>  // dtCreateNavMeshData
#include <Recast.h>                // the voxel pipeline

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/navigation/NavMeshGrid.h"

namespace hewn::recast {

// Meshes come from dtAllocNavMesh, so they must go back through Detour's own free function, not
// plain delete. It also releases tile data the mesh was given with DT_TILE_FREE_DATA.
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

// Copies the shared grid into Recast's names. Height, climb, radius and region areas are whole
// voxel counts here, while the build settings hold world units.
rcConfig configFor(const NavMeshGrid& g) {
    // Zeroed first, so the fields not set below, such as tileSize and borderSize, stay 0, as a
    // single untiled mesh needs.
    rcConfig cfg{};
    cfg.cs = g.cellSize;
    cfg.ch = g.cellHeight;
    cfg.walkableSlopeAngle = g.walkableSlope;
    cfg.walkableHeight = g.walkableHeight;
    cfg.walkableClimb = g.walkableClimb;
    cfg.walkableRadius = g.walkableRadius;
    cfg.maxEdgeLen = g.maxEdgeLength;
    cfg.maxSimplificationError = g.maxSimplificationError;
    cfg.minRegionArea = g.minRegionArea;
    cfg.mergeRegionArea = g.mergeRegionArea;
    cfg.maxVertsPerPoly = g.maxVertsPerPoly;
    cfg.detailSampleDist = g.detailSampleDistance;
    cfg.detailSampleMaxError = g.detailSampleMaxError;
    std::copy(g.bmin, g.bmin + 3, cfg.bmin);
    std::copy(g.bmax, g.bmax + 3, cfg.bmax);
    cfg.width = g.width;
    cfg.height = g.height;
    return cfg;
}

}  // namespace

NavMeshPtr buildNavMesh(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry,
                        std::string& error) {
    std::vector<float> verts;
    // Also fills verts with the flat x, y, z floats that Recast reads; the triangle indices are
    // used straight from the geometry.
    std::optional<NavMeshGrid> grid = navMeshGrid(settings, geometry, verts, error);
    if (!grid) return nullptr;
    const auto nv = static_cast<int>(geometry.vertices.size());
    // Three indices make a triangle, so 12 indices give 4.
    const auto nt = static_cast<int>(geometry.triangles.size() / 3);
    const int* tris = geometry.triangles.data();
    rcConfig cfg = configFor(*grid);
    // False turns off the context's logging and timers; a failure reaches the caller only through
    // error.
    rcContext ctx(false);
    Stages st;
    // Zero is Recast's unwalkable area. The marking below changes only the triangles that pass the
    // slope test; the rest are still rasterised, as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    // Walkable means (b - a) x (c - a) points up within the slope limit.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris, nt, areas.data());
    bool ok = rcCreateHeightfield(&ctx, *st.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                  cfg.cs, cfg.ch) &&
              rcRasterizeTriangles(&ctx, verts.data(), nv, tris, areas.data(), nt, *st.solid,
                                   cfg.walkableClimb);
    if (ok) {
        // The order matters: this one makes low obstacles such as kerbs walkable when they are
        // within the climb height, and the next two then take away ledges and spans without
        // headroom, including any just added.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *st.solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.solid);
        // Each stage reads what the one before it wrote, and && stops at the first failure.
        // Erosion has to come before the distance field and the regions, so that these are made
        // only from ground the agent's centre can stand on.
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
    // An empty result is not a Recast failure: every stage can succeed and still leave no
    // polygons, so it gets its own message.
    if (pm.npolys == 0) {
        error = "nothing walkable: no upward ground wide and high enough for the agent";
        return nullptr;
    }
    // Polygons store vertex indices in 16 bits and 0xffff marks an unused slot, so 65534 vertices
    // pass and 65535 do not.
    if (pm.nverts >= 0xffff) {
        error = "too many vertices for one tile; use a larger cell size";
        return nullptr;
    }
    // A query filter passes a polygon only if its flags share a bit with the filter's include
    // mask, so one left at 0 would never be found.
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
    // World units, unlike the voxel counts in cfg.
    p.walkableHeight = settings.agentHeight;
    p.walkableRadius = settings.agentRadius;
    p.walkableClimb = settings.agentClimb;
    std::copy(pm.bmin, pm.bmin + 3, p.bmin);
    std::copy(pm.bmax, pm.bmax + 3, p.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    // The bounding volume tree lets nearest-polygon lookups skip most of the tile.
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Packs everything into one new block, so the Recast stages can be freed when this function
    // returns.
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "Detour could not take the polygons";
        return nullptr;
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    // DT_TILE_FREE_DATA hands the block to the mesh, but only when init succeeds. On failure it
    // still belongs to this function, hence the dtFree below.
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "Detour could not load the mesh";
        return nullptr;
    }
    return mesh;
}

}  // namespace hewn::recast
