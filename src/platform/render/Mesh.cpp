// Mesh building: oriented triangles, appending parts into material slots, bounds.
#include "platform/render/Mesh.h"

#include <algorithm>

namespace hewn {

Bounds Bounds::transformed(const Mat4& m) const {
    Vec3 c = m.transformPoint(center());
    Vec3 e = extents();
    // Extents of a box moved by a matrix: sum of the absolute columns times the extents.
    Vec3 r{std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
           std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
           std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
    return {c - r, c + r};
}

void Mesh::addTriangle(MeshVertex a, MeshVertex b, MeshVertex c, Vec3 n) {
    // Y up, Z forward, X right is left-handed: a face seen from the front runs clockwise in
    // right-handed terms, so its corner cross product points away from the viewer.
    if (dot(cross(b.position - a.position, c.position - a.position), n) > 0) std::swap(b, c);
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void Mesh::addQuad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    Color w{1, 1, 1, 1};
    Vec3 nn = n.normalized();
    // Shares corners: four vertices, two triangles.
    MeshVertex v[4] = {{p0, nn, w}, {p1, nn, w}, {p2, nn, w}, {p3, nn, w}};
    bool flip = dot(cross(p1 - p0, p2 - p0), nn) > 0;
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), v, v + 4);
    if (flip)
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

SubMesh Mesh::submesh(int i) const {
    if (submeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
    return submeshes[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(submeshes.size()) - 1))];
}

void Mesh::append(const Mesh& other, const Mat4& m, Color tint, int slot) {
    slot = std::max(slot, 0);
    // Indices stay grouped by slot; the other mesh's submesh s lands in slot + s.
    size_t slots = std::max(static_cast<size_t>(slot + other.submeshCount()),
                            indices.empty() ? size_t{0} : static_cast<size_t>(submeshCount()));
    std::vector<std::vector<uint32_t>> bySlot(slots);
    if (!indices.empty()) {
        for (int s = 0; s < submeshCount(); ++s) {
            SubMesh sm = submesh(s);
            bySlot[static_cast<size_t>(s)].assign(indices.begin() + sm.firstIndex,
                                                  indices.begin() + sm.firstIndex + sm.indexCount);
        }
    }
    auto base = static_cast<uint32_t>(vertices.size());
    Mat4 inv = m.inverse();
    Vec3 cx{m.m[0], m.m[1], m.m[2]}, cy{m.m[4], m.m[5], m.m[6]}, cz{m.m[8], m.m[9], m.m[10]};
    bool mirrored = dot(cross(cx, cy), cz) < 0;
    for (const MeshVertex& v : other.vertices) {
        // Normals go through the inverse transpose so that squashed parts stay lit right.
        Vec3 n{inv.m[0] * v.normal.x + inv.m[1] * v.normal.y + inv.m[2] * v.normal.z,
               inv.m[4] * v.normal.x + inv.m[5] * v.normal.y + inv.m[6] * v.normal.z,
               inv.m[8] * v.normal.x + inv.m[9] * v.normal.y + inv.m[10] * v.normal.z};
        Color c{v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
        vertices.push_back({m.transformPoint(v.position), n.normalized(), c});
    }
    for (int s = 0; s < other.submeshCount(); ++s) {
        SubMesh sm = other.submesh(s);
        auto& dst = bySlot[static_cast<size_t>(slot + s)];
        for (uint32_t k = 0; k + 3 <= sm.indexCount; k += 3) {
            const uint32_t* t = &other.indices[sm.firstIndex + k];
            uint32_t a = t[0] + base, b = t[1] + base, c = t[2] + base;
            if (mirrored) std::swap(b, c);
            dst.insert(dst.end(), {a, b, c});
        }
    }
    indices.clear();
    submeshes.clear();
    for (auto& list : bySlot) {
        submeshes.push_back(
            {static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(list.size())});
        indices.insert(indices.end(), list.begin(), list.end());
    }
    recomputeBounds();
}

void Mesh::recomputeBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    Vec3 lo = vertices[0].position, hi = lo;
    for (const MeshVertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    bounds = {lo, hi};
}

}  // namespace hewn
