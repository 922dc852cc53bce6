// Stair lift from three pairs of short rays: straight ahead and to either side of it.
#include "world/StairClimb.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

namespace {
// Each fixed tick probes for a step in three directions and nudges the body upward for each
// direction that finds one. Both ray origins are separate objects: the lower one stays as placed,
// while awake moves the upper one to stepHeight. The body is looked up once in awake, and a tick
// does nothing unless the body and both ray objects are present.
constexpr float kLowerReach = 0.1f;
constexpr float kUpperReach = 0.2f;
// The side probes point about 56 degrees off straight ahead. probe normalizes each one, so all
// have the same reach.
constexpr Vec3 kProbes[] = {{0, 0, 1}, {1.5f, 0, 1}, {-1.5f, 0, 1}};
}  // namespace

void StairClimb::reflect(FieldTable<StairClimb>& t) {
    t.field("stepRayUpper", &StairClimb::stepRayUpper)
        .field("stepRayLower", &StairClimb::stepRayLower)
        .field("stepHeight", &StairClimb::stepHeight)
        .field("stepSmooth", &StairClimb::stepSmooth);
}

void StairClimb::awake() {
    if (auto* rb = gameObject().getComponent<Rigidbody>()) rigidBody = rb->ref<Rigidbody>();
    if (stepRayUpper) {
        Transform& upper = stepRayUpper->transform();
        Vec3 p = upper.position();
        upper.setPosition({p.x, stepHeight, p.z});
    }
}

void StairClimb::fixedUpdate() {
    stepClimb();
}

void StairClimb::stepClimb() {
    if (!rigidBody || !stepRayLower || !stepRayUpper) return;
    for (Vec3 dir : kProbes) probe(dir);
}

void StairClimb::probe(Vec3 localDir) {
    Physics* physics = engine().system<Physics>();
    if (!physics) return;
    const Vec3 dir = rigidBody->transform().transformDirection(localDir).normalized();
    if (!physics->raycast(stepRayLower->transform().position(), dir, kLowerReach)) return;
    if (physics->raycast(stepRayUpper->transform().position(), dir, kUpperReach)) return;
    // With stepSmooth at 2 and a tick of 0.02 s one probe adds 0.04 units; the probes do not
    // exclude one another.
    const float lift = stepSmooth * static_cast<float>(engine().time().fixedDeltaTime);
    rigidBody->setPosition(rigidBody->position() + Vec3{0, lift, 0});
}

}  // namespace hewn
