// Box, sphere, capsule and triangle-mesh shapes with the object's scale baked in.
#include "platform/physics/bullet/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/debug/Log.h"
#include "platform/render/MeshLibrary.h"

namespace hewn::bullet {

namespace {

Vec3 absScale(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}
// Drops the sign and raises small values to the floor; NaN and infinity become the floor too. With
// a floor of 0.001, -2 gives 2 and 0 gives 0.001.
float positive(float v, float floor) {
    return std::isfinite(v) ? std::max(std::fabs(v), floor) : floor;
}
constexpr float kMinExtent = 1e-3f;

float axis(Vec3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

std::unique_ptr<btCollisionShape> capsule(float radius, float height, int direction) {
    // Height counts the round caps, while Bullet wants only the straight part between them. Height
    // 2 with radius 0.5 leaves 1; height 0.8 would leave -0.2, so it is clamped to 0 and the
    // capsule becomes a sphere.
    float cylinder = std::max(height - 2 * radius, 0.0f);
    switch (direction) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

std::string where(const Collider& c, const char* field) {
    return "MeshCollider on '" + c.gameObject().name() + "': field '" + field + "': ";
}

// The triangles of a mesh collider, wound so that (b - a) x (c - a) points out of the surface,
// the side rays come from. Renderer meshes wind the other way round.
BuiltShape meshShape(const MeshCollider& m, Vec3 scale, MeshLibrary& meshes, Log& log) {
    const std::vector<Vec3>* verts = &m.vertices;
    std::vector<Vec3> fromLibrary;
    std::vector<int32_t> indices;
    const char* indexField = "triangles";
    // Geometry set on the collider wins over a named mesh, even if only one of the two lists is
    // filled.
    if (!m.vertices.empty() || !m.triangles.empty()) {
        indices = m.triangles;
    } else if (!m.mesh.empty()) {
        MeshPtr mesh = meshes.get(m.mesh);
        if (!mesh) return {};
        for (const MeshVertex& v : mesh->vertices) fromLibrary.push_back(v.position);
        for (uint32_t i : mesh->indices) indices.push_back(static_cast<int32_t>(i));
        // The pointer refers to a local declared outside this branch, so it stays valid for the
        // loop below.
        verts = &fromLibrary;
        indexField = "mesh";
    } else {
        log.error(where(m, "mesh") + "no mesh named and no triangles given");
        return {};
    }
    if (indices.size() % 3 != 0)
        log.error(where(m, indexField) + std::to_string(indices.size()) +
                  " indices are not a whole number of triangles; the rest is ignored");
    auto mesh = std::make_unique<btTriangleMesh>();
    // The bound skips an incomplete last triangle: 7 indices give two triangles and the seventh is
    // ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        auto bad = [&](int32_t k) { return k < 0 || static_cast<size_t>(k) >= verts->size(); };
        // One bad index rejects the whole mesh, not just its triangle. The negative test comes
        // first because the cast to size_t would turn a negative index into a huge one.
        if (bad(a) || bad(b) || bad(c)) {
            log.error(where(m, indexField) + "triangle " + std::to_string(i / 3) +
                      " names a vertex outside the " + std::to_string(verts->size()) +
                      " given; the mesh is left out");
            return {};
        }
        auto at = [&](int32_t k) {
            Vec3 p = scaleMul((*verts)[static_cast<size_t>(k)], scale);
            return btVector3(p.x, p.y, p.z);
        };
        // Swapping b and c reverses the winding. For a (0,0,0), b (1,0,0), c (0,1,0) the cross
        // product points along +z as given and along -z as stored.
        mesh->addTriangle(at(a), at(c), at(b));
    }
    if (mesh->getNumTriangles() == 0) {
        log.error(where(m, indexField) + "no triangles");
        return {};
    }
    BuiltShape out;
    // The Bullet shape keeps a plain pointer to the triangle mesh and reads it during collision
    // tests, so both are handed back together and the mesh must live as long as the shape.
    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    out.mesh = std::move(mesh);
    return out;
}

}  // namespace

// Records the values buildShape works from, so that a later change can be noticed. Fields that do
// not belong to the collider's kind keep their defaults. Mesh vertices are not copied: version,
// name and counts stand for them.
ShapeKey shapeKeyOf(const Collider& c, Vec3 scale) {
    ShapeKey k;
    k.kind = c.shape();
    k.center = localCenterOf(c);
    k.scale = scale;
    switch (k.kind) {
        case Collider::Shape::Box:
            k.size = static_cast<const BoxCollider&>(c).size;
            break;
        case Collider::Shape::Sphere:
            k.radius = static_cast<const SphereCollider&>(c).radius;
            break;
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            k.radius = cap.radius;
            k.height = cap.height;
            k.direction = cap.direction;
            break;
        }
        case Collider::Shape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            k.meshVersion = m.meshVersion();
            k.meshName = m.mesh;
            k.vertexCount = m.vertices.size();
            k.indexCount = m.triangles.size();
            break;
        }
    }
    return k;
}

// Compares the collider with the key field by field, without building a second key and copying the
// mesh name. Scale is not compared, so a caller has to check it against the key separately.
bool sameShape(const Collider& c, const ShapeKey& k) {
    if (c.shape() != k.kind || localCenterOf(c) != k.center) return false;
    switch (k.kind) {
        case Collider::Shape::Box:
            return static_cast<const BoxCollider&>(c).size == k.size;
        case Collider::Shape::Sphere:
            return static_cast<const SphereCollider&>(c).radius == k.radius;
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            return cap.radius == k.radius && cap.height == k.height && cap.direction == k.direction;
        }
        case Collider::Shape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            return m.meshVersion() == k.meshVersion && m.vertices.size() == k.vertexCount &&
                   m.triangles.size() == k.indexCount && m.mesh == k.meshName;
        }
    }
    return false;
}

// The centre is in the collider's own unscaled space. A mesh has none, since its vertices already
// carry any offset.
Vec3 localCenterOf(const Collider& c) {
    switch (c.shape()) {
        case Collider::Shape::Box:
            return static_cast<const BoxCollider&>(c).center;
        case Collider::Shape::Sphere:
            return static_cast<const SphereCollider&>(c).center;
        case Collider::Shape::Capsule:
            return static_cast<const CapsuleCollider&>(c).center;
        case Collider::Shape::Mesh:
            return {};
    }
    return {};
}

// Shapes are built around their own origin and the collider's centre is not applied, so whoever
// places the shape must add it. The result has no shape when a mesh could not be built, while the
// other kinds fall back to a tiny size.
BuiltShape buildShape(const Collider& c, Vec3 scale, MeshLibrary& meshes, Log& log) {
    Vec3 s = absScale(scale);
    BuiltShape out;
    switch (c.shape()) {
        case Collider::Shape::Box: {
            Vec3 size = scaleMul(static_cast<const BoxCollider&>(c).size, s);
            // Bullet takes half extents: size 2 at scale 3 gives 6, passed as 3. A flat side of
            // size 0 becomes 0.001, passed as 0.0005.
            out.shape = std::make_unique<btBoxShape>(
                btVector3(positive(size.x, kMinExtent) * 0.5f, positive(size.y, kMinExtent) * 0.5f,
                          positive(size.z, kMinExtent) * 0.5f));
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
            // gives 1.5.
            float r = static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z});
            out.shape = std::make_unique<btSphereShape>(positive(r, kMinExtent));
            break;
        }
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int dir = std::clamp(static_cast<int>(cap.direction), 0, 2);
            // The two axes across the capsule share the larger scale. With direction 1 and scale
            // (2, 3, 1), radius 0.5 becomes 1 and height 2 becomes 6, which leaves a straight part
            // of 4.
            float across = std::max(axis(s, (dir + 1) % 3), axis(s, (dir + 2) % 3));
            float r = positive(cap.radius * across, kMinExtent);
            float h = positive(cap.height * axis(s, dir), 0);
            out.shape = capsule(r, h, dir);
            break;
        }
        case Collider::Shape::Mesh:
            // Meshes get the signed scale, so a negative axis mirrors the vertices instead of
            // being made positive.
            out = meshShape(static_cast<const MeshCollider&>(c), scale, meshes, log);
            break;
    }
    return out;
}

}  // namespace hewn::bullet
