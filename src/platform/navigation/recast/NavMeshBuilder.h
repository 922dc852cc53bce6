// Recast: voxelises world triangles into a Detour navigation mesh.
#pragma once
#ifndef HEWN_BACKEND_RECAST  // set by the build for this backend's own library only
#error \
    "platform/navigation/recast/NavMeshBuilder.h belongs to the Recast/Detour navigation backend: reach it through its facility's header"
#endif

#include <DetourNavMesh.h>  // dtNavMesh

#include <memory>
#include <string>

#include "platform/navigation/Navigation.h"

namespace hewn::recast {

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// A single-tile mesh whose polygons all carry flag 1 (the default query filter wants a non-zero
// flag). Null, with the reason in `error`, when the geometry gives nothing walkable.
NavMeshPtr buildNavMesh(const NavMeshBuildSettings& settings, const NavMeshGeometry& geometry,
                        std::string& error);

}  // namespace hewn::recast
