// The Recast configuration of a build on the web: the grid both backends build with
// (NavMeshGrid), as web/navigation.js reads it.
#pragma once
#ifndef HEWN_BACKEND_NAV_WEB  // set by the build for this backend's own library only
#error \
    "platform/navigation/web/NavMeshConfig.h belongs to the web navigation backend: reach it through its facility's header"
#endif

#include <optional>
#include <string>
#include <vector>

#include "platform/navigation/Navigation.h"
#include "platform/navigation/web/RecastBridge.h"

namespace hewn::web {

// The geometry flattened into `verts` (x, y, z per vertex) and its configuration; null, with the
// reason in `error`, when the geometry cannot make a mesh at these settings.
std::optional<BuildConfig> buildConfigFor(const NavMeshBuildSettings& settings,
                                          const NavMeshGeometry& geometry,
                                          std::vector<float>& verts, std::string& error);

}  // namespace hewn::web
