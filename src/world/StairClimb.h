// Lifts a rigid body up stairs: a low ray that hits and a high ray that misses mean a step.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class GameObject;
class Rigidbody;

class StairClimb : public Component {
  public:
    static void reflect(FieldTable<StairClimb>& t);

    void awake() override;
    void fixedUpdate() override;
    void stepClimb();

  private:
    Ref<Rigidbody> rigidBody;
    Ref<GameObject> stepRayUpper;
    Ref<GameObject> stepRayLower;
    float stepHeight = 0.3f;  // world height of the upper ray origin, set once
    float stepSmooth = 2.0f;  // lift speed, units per second

    // Lifts once when the lower ray along `localDir` hits and the upper one misses.
    void probe(Vec3 localDir);
};

}  // namespace hewn
