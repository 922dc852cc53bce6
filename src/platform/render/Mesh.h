// Triangle geometry on the CPU: flat-or-smooth lit vertices with a colour, split into submeshes
// (one per material slot).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace hewn {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Color color;  // multiplies the material colour (model parts tint themselves this way)
};

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    // The box around this one moved by m.
    Bounds transformed(const Mat4& m) const;
};

class Mesh {
  public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> submeshes;  // empty means one submesh of every index
    Bounds bounds;

    // Adds a triangle facing along n; the corner order is fixed up so that the front faces n.
    void addTriangle(MeshVertex a, MeshVertex b, MeshVertex c, Vec3 n);
    // A flat four-corner face, corners in order around it.
    void addQuad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n);
    // Appends another mesh moved by m and tinted, into material slot `slot`.
    void append(const Mesh& other, const Mat4& m, Color tint, int slot);
    void recomputeBounds();
    int submeshCount() const { return submeshes.empty() ? 1 : static_cast<int>(submeshes.size()); }
    SubMesh submesh(int i) const;
};

}  // namespace hewn
