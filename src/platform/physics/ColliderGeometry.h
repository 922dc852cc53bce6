// Colliders as world-space triangles (boxes, low-poly spheres and capsules, meshes), for
// building the navigation mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace hewn {

class Collider;
class MeshLibrary;

// Appends c's surface; (b - a) x (c - a) of every triangle points out of the shape.
void appendColliderTriangles(const Collider& c, MeshLibrary& meshes, std::vector<Vec3>& vertices,
                             std::vector<int32_t>& triangles);

}  // namespace hewn
