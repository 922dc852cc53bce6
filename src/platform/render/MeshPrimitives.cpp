// Generators for the procedural primitives: flat faces on boxes and caps, smooth round sides.
#include "platform/render/MeshPrimitives.h"

#include <cmath>

namespace hewn {

namespace {
// Builds unit-sized meshes from code. Flat faces go through addQuad() and addTriangle() with one
// normal per face, while round sides go through addRevolution(), which shares vertices between
// neighbouring faces so that shading runs smoothly. Each shape starts from an empty Mesh, adds its
// pieces and calls recomputeBounds() last, once the vertices are in place. makePrimitive() maps a
// name to a shape built with its default detail.
constexpr Color kWhite{1, 1, 1, 1};

// Sets one component, with 0 for x, 1 for y and any other value for z. The other two keep what a
// default Vec3 holds, and the callers count on that being zero.
Vec3 axisVec(int axis, float v) {
    Vec3 r;
    (axis == 0 ? r.x : axis == 1 ? r.y : r.z) = v;
    return r;
}

// A ring of points on the XZ plane at height y.
Vec3 ringPoint(int i, int segments, float radius, float y) {
    // i may equal segments, which closes the ring at a full turn. With 16 segments, i = 4 is a
    // quarter turn and lies on +Z.
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return {std::cos(a) * radius, y, std::sin(a) * radius};
}

// A fan of triangles around the centre. Its rim vertices are separate from those of the round
// side, which keeps the edge between them sharp. The same corner order serves top and bottom,
// because addTriangle() turns the front towards n.
void addCap(Mesh& m, int segments, float radius, float y, Vec3 n) {
    MeshVertex c{{0, y, 0}, n, kWhite};
    for (int i = 0; i < segments; ++i)
        m.addTriangle(c, {ringPoint(i, segments, radius, y), n, kWhite},
                      {ringPoint(i + 1, segments, radius, y), n, kWhite}, n);
}

// Smooth round surface of revolution from a profile of (radius, y, normal radial, normal y).
struct ProfilePoint {
    // nr and ny only give a direction, since addRevolution() normalizes the result, but they must
    // not both be zero.
    float radius, y, nr, ny;
};
// Lays out one row of segments + 1 vertices per profile point, then joins neighbouring rows with
// two triangles per cell. The first and last columns share a position. A cylinder with 16 segments
// gets 2 rows of 17, so 34 vertices and 96 indices for its side.
void addRevolution(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices are offset by the vertices already present, so a surface can be added to a mesh that
    // is not empty.
    auto base = static_cast<uint32_t>(m.vertices.size());
    auto rows = static_cast<uint32_t>(profile.size());
    for (const ProfilePoint& p : profile)
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vec3 dir{std::cos(a), 0, std::sin(a)};
            m.vertices.push_back({{dir.x * p.radius, p.y, dir.z * p.radius},
                                  Vec3{dir.x * p.nr, p.ny, dir.z * p.nr}.normalized(),
                                  kWhite});
        }
    auto cols = static_cast<uint32_t>(segments + 1);
    // Written as r + 1 < rows because rows is unsigned: rows - 1 would wrap round to a huge number
    // for an empty profile.
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            uint32_t a = base + r * cols + i, b = a + 1, c = a + cols, d = c + 1;
            // Profile runs bottom to top and the angle turns from +X towards +Z: seen from
            // outside, (a, b, c) runs the front way round in this left-handed frame.
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
}
}  // namespace

Mesh makeBox() {
    Mesh m;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            // n picks the face, and u and v span it along the other two axes. For axis 0 and s = 1
            // the centre is (0.5, 0, 0) and the first corner is (0.5, -0.5, -0.5).
            Vec3 n = axisVec(axis, s);
            Vec3 u = axisVec((axis + 1) % 3, 0.5f), v = axisVec((axis + 2) % 3, 0.5f);
            Vec3 c = n * 0.5f;
            m.addQuad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    m.recomputeBounds();
    return m;
}

// Made of 6 inset faces, 12 edge strips and 8 corner triangles that meet along shared edges. The
// clamp keeps `in` between 0.01 and 0.5, so the main faces never shrink to nothing or turn inside
// out. The default 0.08 gives 0.42.
Mesh makeBevelBox(float bevel) {
    Mesh m;
    float h = 0.5f, in = 0.5f - std::clamp(bevel, 0.0f, 0.49f);
    // Main faces, inset by the bevel.
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n = axisVec(axis, s);
            Vec3 u = axisVec((axis + 1) % 3, in), v = axisVec((axis + 2) % 3, in);
            Vec3 c = n * h;
            m.addQuad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    // Edge strips between two faces, running along the third axis.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // The axes 0, 1 and 2 add up to 3, so this is the one that is neither a nor b: for 0
            // and 2 it is 1.
            int d = 3 - a - b;
            for (float sa : {-1.0f, 1.0f})
                for (float sb : {-1.0f, 1.0f}) {
                    // onA lies on the border of face a and onB on the border of face b. With a =
                    // 0, b = 1, both signs positive and `in` = 0.42, they are (0.5, 0.42, 0) and
                    // (0.42, 0.5, 0), and the strip spans the gap.
                    Vec3 onA = axisVec(a, sa * h) + axisVec(b, sb * in);
                    Vec3 onB = axisVec(a, sa * in) + axisVec(b, sb * h);
                    Vec3 dd = axisVec(d, in);
                    Vec3 n = (axisVec(a, sa) + axisVec(b, sb)).normalized();
                    m.addQuad(onA - dd, onA + dd, onB + dd, onB - dd, n);
                }
        }
    // Corner triangles.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                // Each vertex is a corner of one of the three main faces meeting here, so the
                // triangle closes the hole left between the strips.
                Vec3 n = Vec3{sx, sy, sz}.normalized();
                m.addTriangle({{sx * h, sy * in, sz * in}, n, kWhite},
                              {{sx * in, sy * h, sz * in}, n, kWhite},
                              {{sx * in, sy * in, sz * h}, n, kWhite}, n);
            }
    m.recomputeBounds();
    return m;
}

Mesh makeCylinder(int segments) {
    Mesh m;
    addRevolution(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
    addCap(m, segments, 0.5f, 0.5f, Vec3::up());
    addCap(m, segments, 0.5f, -0.5f, -Vec3::up());
    m.recomputeBounds();
    return m;
}

Mesh makeCone(int segments) {
    Mesh m;
    // Side normals lean up by the slope (radius 0.5 over height 1).
    float nr = 1.0f, ny = 0.5f;
    // The tip is a whole row of vertices at one point, each with the normal of its own direction,
    // which a single shared vertex could not carry.
    addRevolution(m, {{0.5f, -0.5f, nr, ny}, {0.0f, 0.5f, nr, ny}}, segments);
    addCap(m, segments, 0.5f, -0.5f, -Vec3::up());
    m.recomputeBounds();
    return m;
}

// t is the latitude, from -90 to +90 degrees in `rings` steps, or 18 degrees each for 10 rings. On
// a sphere the normal has the direction of the position, so the same sine and cosine serve both.
// rings must be above zero because it divides.
Mesh makeSphere(int rings, int segments) {
    Mesh m;
    std::vector<ProfilePoint> p;
    for (int r = 0; r <= rings; ++r) {
        float t = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        p.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
    }
    addRevolution(m, p, segments);
    m.recomputeBounds();
    return m;
}

// Two half spheres whose equator rows lie at y = -0.25 and 0.25. Both rows are kept, and
// addRevolution() joins them, which forms the straight side without any extra code.
Mesh makeCapsule(int rings, int segments) {
    Mesh m;
    const float radius = 0.25f, half = 0.25f;  // 1 high, 0.5 across
    std::vector<ProfilePoint> p;
    for (int r = 0; r <= rings; ++r) {  // bottom cap, up to the equator
        float t = -kPi / 2 + (kPi / 2) * static_cast<float>(r) / static_cast<float>(rings);
        p.push_back({radius * std::cos(t), -half + radius * std::sin(t), std::cos(t), std::sin(t)});
    }
    for (int r = 0; r <= rings; ++r) {  // top cap, from the equator
        float t = (kPi / 2) * static_cast<float>(r) / static_cast<float>(rings);
        p.push_back({radius * std::cos(t), half + radius * std::sin(t), std::cos(t), std::sin(t)});
    }
    addRevolution(m, p, segments);
    m.recomputeBounds();
    return m;
}

Mesh makePlane() {
    Mesh m;
    m.addQuad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, Vec3::up());
    m.recomputeBounds();
    return m;
}

Mesh makeQuad() {
    Mesh m;
    m.addQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
              -Vec3::forward());
    m.recomputeBounds();
    return m;
}

// Names are matched exactly, including case. An empty result is not an error here: MeshLibrary
// takes it as the cue to look for a model.
std::optional<Mesh> makePrimitive(std::string_view name) {
    if (name == "box" || name == "cube") return makeBox();
    if (name == "bevelbox") return makeBevelBox();
    if (name == "cylinder") return makeCylinder();
    if (name == "cone") return makeCone();
    if (name == "sphere") return makeSphere();
    if (name == "capsule") return makeCapsule();
    if (name == "plane") return makePlane();
    if (name == "quad") return makeQuad();
    return std::nullopt;
}

}  // namespace hewn
