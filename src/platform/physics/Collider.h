// Collision shapes: the Collider base (enable switch, trigger flag, owning body) and the box,
// sphere, capsule and static triangle-mesh shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace hewn {

class Rigidbody;

// What the backend keeps on a collider while it is in the world.
struct ColliderSimState {
    void* backend = nullptr;
};

// A collider belongs to the nearest enabled Rigidbody on its object or an ancestor; without one
// it is static. Switching it off (setEnabled(false), or deactivating its object) takes it out of
// the world: its touching pairs get their Exit, and it reports nothing until switched on again.
class Collider : public Component {
  public:
    enum class Shape { Box, Sphere, Capsule, Mesh };
    virtual Shape shape() const = 0;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool t) { isTrigger_ = t; }
    // Contact friction, multiplied with the other collider's. Characters whose velocity is set
    // every frame want 0, so that they slide along walls instead of sticking to them.
    float friction() const { return friction_; }
    void setFriction(float f) { friction_ = f; }
    float bounciness() const { return bounciness_; }
    void setBounciness(float b) { bounciness_ = b; }

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // A ray against this collider only.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    // Fields every shape shares, for the shapes' reflect().
    template <class T>
    static void reflectCommon(FieldTable<T>& t) {
        t.template field<bool>("isTrigger", &Collider::isTrigger_)
            .template field<float>("friction", &Collider::friction_)
            .template field<float>("bounciness", &Collider::bounciness_);
    }

  private:
    friend class Physics;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0;
    ColliderSimState sim_;
    Physics* physics_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    static void reflect(FieldTable<BoxCollider>& t) {
        reflectCommon(t);
        t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
    }
    Shape shape() const override { return Shape::Box; }

    Vec3 center{0, 0, 0};  // local to the object
    Vec3 size{1, 1, 1};    // full edge lengths, local to the object
};

class SphereCollider : public Collider {
  public:
    static void reflect(FieldTable<SphereCollider>& t) {
        reflectCommon(t);
        t.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
    }
    Shape shape() const override { return Shape::Sphere; }

    Vec3 center{0, 0, 0};
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
};

class CapsuleCollider : public Collider {
  public:
    static void reflect(FieldTable<CapsuleCollider>& t) {
        reflectCommon(t);
        t.field("center", &CapsuleCollider::center)
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction);
    }
    Shape shape() const override { return Shape::Capsule; }

    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2;       // end to end, caps included; never less than 2 × radius
    int32_t direction = 1;  // the local axis it runs along: 0 X, 1 Y, 2 Z
};

// A static triangle mesh: a named mesh ("plane", "models/Ground", as renderers name them) or the
// triangles given in `vertices` / `triangles`. Faces wind as the renderer's meshes do. On a body
// it follows the object but never takes part in the body's dynamics.
class MeshCollider : public Collider {
  public:
    static void reflect(FieldTable<MeshCollider>& t) {
        reflectCommon(t);
        t.field("mesh", &MeshCollider::mesh)
            .field("vertices", &MeshCollider::vertices)
            .field("triangles", &MeshCollider::triangles);
    }
    Shape shape() const override { return Shape::Mesh; }

    // Replaces the triangles (three vertex indices each); takes effect at the next physics sync.
    void setTriangles(std::vector<Vec3> v, std::vector<int32_t> tris);
    // Changes counted so that the backend knows when to rebuild.
    unsigned meshVersion() const { return meshVersion_; }

    std::string mesh;
    std::vector<Vec3> vertices;
    std::vector<int32_t> triangles;

  private:
    unsigned meshVersion_ = 0;
};

}  // namespace hewn
