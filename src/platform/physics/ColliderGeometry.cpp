// Triangulated collider shapes in world space.
#include "platform/physics/ColliderGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshLibrary.h"

namespace hewn {

namespace {

// Appends to the caller's own vectors through references. add() returns positions in the whole
// vertex array, so shapes already in it keep their indices.
struct Out {
    std::vector<Vec3>& v;
    std::vector<int32_t>& t;
    int32_t add(Vec3 p) {
        v.push_back(p);
        return static_cast<int32_t>(v.size() - 1);
    }
    // Keeps the outward rule whatever order the corners come in.
    void tri(int32_t a, int32_t b, int32_t c, Vec3 outward) {
        Vec3 n = cross(v[static_cast<size_t>(b)] - v[static_cast<size_t>(a)],
                       v[static_cast<size_t>(c)] - v[static_cast<size_t>(a)]);
        // Swapping two corners reverses the cross product. A dot product of zero, as for a
        // triangle without area, leaves the order alone.
        if (dot(n, outward) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
};

void box(const BoxCollider& b, Out& out) {
    const Transform& tr = b.transform();
    Vec3 h = b.size * 0.5f;
    int32_t base = static_cast<int32_t>(out.v.size());
    // Each bit of i picks the sign on one axis: corner 5, binary 101, is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        out.add(tr.transformPoint(
            b.center + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z}));
    Vec3 mid = tr.transformPoint(b.center);
    // Faces by the corner bit that stays fixed.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (auto& f : faces) {
        // Corners f[0] and f[2] are diagonally opposite, so their average is the middle of the
        // face, and the line from the box's middle to it points outward. Working with transformed
        // points keeps this right under mirrored scales too.
        Vec3 c =
            (out.v[static_cast<size_t>(base + f[0])] + out.v[static_cast<size_t>(base + f[2])]) *
            0.5f;
        Vec3 outward = c - mid;
        out.tri(base + f[0], base + f[1], base + f[2], outward);
        out.tri(base + f[0], base + f[2], base + f[3], outward);
    }
}

// A capsule (or, with no straight part, a sphere) as rings of 8 around its axis.
void roundShape(Vec3 center, Quat rotation, int axis, float radius, float straight, Out& out) {
    constexpr int kAround = 8, kRings = 3;  // rings per cap, equator excluded
    // The point is built around y, then two coordinates are exchanged to lay the axis along x or
    // z. The exchange mirrors the shape and would flip its faces, which tri() corrects.
    auto local = [&](float along, float r, float angle) {
        Vec3 p{r * std::cos(angle), along, r * std::sin(angle)};
        if (axis == 0) p = {p.y, p.x, p.z};
        if (axis == 2) p = {p.x, p.z, p.y};
        return center + rotation * p;
    };
    Vec3 axisDir = rotation * (axis == 0   ? Vec3::right()
                               : axis == 2 ? Vec3::forward()
                                           : Vec3::up());
    std::vector<std::vector<int32_t>> rings;
    float half = straight * 0.5f;
    for (int cap = 0; cap < 2; ++cap)
        for (int r = 0; r <= kRings; ++r) {
            int k = r;  // 0 at the equator
            // k from 0 to 3 gives 0, 22.5, 45 and 67.5 degrees; the pole at 90 is added separately
            // as a single vertex. With radius 1, k = 2 lies about 0.707 beyond the equator with a
            // ring radius of 0.707.
            float phi = (static_cast<float>(k) / static_cast<float>(kRings + 1)) * kPi * 0.5f;
            float along = (cap == 0 ? -1.0f : 1.0f) * (half + radius * std::sin(phi));
            float rr = radius * std::cos(phi);
            std::vector<int32_t> ring;
            for (int a = 0; a < kAround; ++a)
                ring.push_back(
                    out.add(local(along, rr, 2 * kPi * static_cast<float>(a) / kAround)));
            // Inserting the lower cap's rings at the front reverses them, so rings runs from
            // bottom to top, which the loop joining neighbours relies on. With no straight part
            // the two equator rings coincide.
            if (cap == 0)
                rings.insert(rings.begin(), ring);
            else
                rings.push_back(ring);
        }
    int32_t bottom = out.add(center - axisDir * (half + radius));
    int32_t top = out.add(center + axisDir * (half + radius));
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int a = 0; a < kAround; ++a) {
            // Wraps round, so corner 7 joins corner 0 and closes the ring.
            int b = (a + 1) % kAround;
            Vec3 mid = out.v[static_cast<size_t>(rings[r][static_cast<size_t>(a)])];
            // Removes the part of the offset that runs along the axis, leaving the direction
            // straight away from it. That is enough to choose the winding even on the sloping
            // caps.
            Vec3 outward = mid - (center + axisDir * dot(mid - center, axisDir));
            out.tri(rings[r][a], rings[r + 1][a], rings[r + 1][b], outward);
            out.tri(rings[r][a], rings[r + 1][b], rings[r][b], outward);
        }
    for (int a = 0; a < kAround; ++a) {
        int b = (a + 1) % kAround;
        // Each pole closes with a fan of 8 triangles, and the axis direction itself serves as
        // outward.
        out.tri(bottom, rings.front()[a], rings.front()[b], -axisDir);
        out.tri(top, rings.back()[a], rings.back()[b], axisDir);
    }
}

float maxAbs(Vec3 s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}
// Absolute, so a mirrored scale still gives positive sizes.
float axisOf(Vec3 v, int i) {
    return std::fabs(i == 0 ? v.x : (i == 1 ? v.y : v.z));
}

void mesh(const MeshCollider& m, MeshLibrary& meshes, Out& out) {
    std::vector<Vec3> verts = m.vertices;
    std::vector<int32_t> idx = m.triangles;
    // Triangles given on the collider win; the named mesh is looked up only when both lists are
    // empty. If the lookup finds nothing, nothing is appended.
    if (verts.empty() && idx.empty() && !m.mesh.empty()) {
        if (MeshPtr mp = meshes.get(m.mesh)) {
            for (auto& v : mp->vertices) verts.push_back(v.position);
            for (uint32_t i : mp->indices) idx.push_back(static_cast<int32_t>(i));
        }
    }
    const Transform& tr = m.transform();
    int32_t base = static_cast<int32_t>(out.v.size());
    for (Vec3 p : verts) out.add(tr.transformPoint(p));
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        auto ok = [&](int32_t k) { return k >= 0 && static_cast<size_t>(k) < verts.size(); };
        // One bad index ends the whole mesh here, but its vertices and the triangles before it
        // have already been appended.
        if (!ok(idx[i]) || !ok(idx[i + 1]) || !ok(idx[i + 2]))
            return;  // the physics side reports it
        // Renderer winding: the cross product points into the surface; turn it round.
        out.t.insert(out.t.end(), {base + idx[i], base + idx[i + 2], base + idx[i + 1]});
    }
}

}  // namespace

void appendColliderTriangles(const Collider& c, MeshLibrary& meshes, std::vector<Vec3>& vertices,
                             std::vector<int32_t>& triangles) {
    Out out{vertices, triangles};
    const Transform& tr = c.transform();
    Vec3 scale = tr.lossyScale();
    switch (c.shape()) {
        case Collider::Shape::Box:
            box(static_cast<const BoxCollider&>(c), out);
            break;
        case Collider::Shape::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            // A sphere is a capsule with no straight part, so the axis passed does not matter.
            // Radius 0.5 under scale (1, 2, 1) becomes 1.
            roundShape(tr.transformPoint(s.center), tr.rotation(), 1,
                       std::fabs(s.radius) * maxAbs(scale), 0, out);
            break;
        }
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            // Clamped because direction is a plain number: 5 is treated as 2, the z axis.
            int axis = std::clamp(static_cast<int>(cap.direction), 0, 2);
            // The radius grows with the larger of the two scales across the axis, and the height
            // with the scale along it.
            float r = std::fabs(cap.radius) *
                      std::max(axisOf(scale, (axis + 1) % 3), axisOf(scale, (axis + 2) % 3));
            float h = std::fabs(cap.height) * axisOf(scale, axis);
            // The caps are part of the height, so the straight part is h - 2r. Height 2 and radius
            // 0.5 leave 1; under scale (3, 1, 1) along y, r is 1.5 and the result is held at 0, a
            // sphere.
            roundShape(tr.transformPoint(cap.center), tr.rotation(), axis, r,
                       std::max(h - 2 * r, 0.0f), out);
            break;
        }
        case Collider::Shape::Mesh:
            mesh(static_cast<const MeshCollider&>(c), meshes, out);
            break;
    }
}

}  // namespace hewn
