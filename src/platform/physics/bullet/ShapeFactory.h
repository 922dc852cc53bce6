// Bullet shapes made from the game's colliders, scaled by their objects' world scale.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/ShapeFactory.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <btBulletDynamicsCommon.h>  // btCollisionShape, btTriangleMesh

#include <memory>
#include <string>

#include "platform/physics/Collider.h"

namespace hewn {
class Log;
class MeshLibrary;
}  // namespace hewn

namespace hewn::bullet {

// Everything a collider's shape depends on; a change means the shape is built again.
struct ShapeKey {
    Collider::Shape kind = Collider::Shape::Box;
    Vec3 center;
    Vec3 size;
    float radius = 0;
    float height = 0;
    int direction = 1;
    Vec3 scale;
    unsigned meshVersion = 0;
    std::string meshName;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;  // null when the collider describes no shape
    std::unique_ptr<btTriangleMesh> mesh;     // the triangles a mesh shape points into
};

ShapeKey shapeKeyOf(const Collider& c, Vec3 scale);
// Whether the collider's own shape settings still match the key (scale aside).
bool sameShape(const Collider& c, const ShapeKey& k);
// The collider's centre in its object's local space (the mesh shape has none).
Vec3 localCenterOf(const Collider& c);
// Builds the shape; a mesh that cannot be read is reported on the log and gives no shape.
BuiltShape buildShape(const Collider& c, Vec3 scale, MeshLibrary& meshes, Log& log);

}  // namespace hewn::bullet
