// A path over the navigation mesh: its corner points and whether it reaches the end.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace hewn {

enum class PathStatus {
    Complete,  // reaches the end point
    Partial,   // gets as close as the mesh allows, but not there
    None,      // no path: start or end is off the mesh, or there is no mesh
};

struct NavMeshPath {
    PathStatus status = PathStatus::None;
    std::vector<Vec3> corners;  // start first, end (or the closest reachable point) last

    float length() const {
        float l = 0;
        for (size_t i = 1; i < corners.size(); ++i) l += distance(corners[i - 1], corners[i]);
        return l;
    }
};

}  // namespace hewn
