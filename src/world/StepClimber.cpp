// Step-up from last step's contacts: a near-vertical face low enough, with a top the ray finds.
#include "world/StepClimber.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

namespace {
// Collects contact points from the collision callbacks and spends them in the next fixedUpdate.
// There the most upward-facing contact becomes the ground, and the first contact that passes as a
// climbable face gives the offset that moves the body. The contact list is emptied on each tick,
// with or without a body, so old contacts never decide a later step.
constexpr float kGroundNormalY = 0.0001f;  // contacts at or below this never count as ground
constexpr float kStillSpeedSq = 0.0001f;   // horizontal speed² below this does not step
constexpr float kFaceNormalY = 0.01f;      // faces at or steeper than this are not walls
constexpr float kSkin = 0.0001f;
}  // namespace

void StepClimber::reflect(FieldTable<StepClimber>& t) {
    t.field("maxStepHeight", &StepClimber::maxStepHeight)
        .field("stepSearchOvershoot", &StepClimber::stepSearchOvershoot);
}

void StepClimber::onCollisionEnter(const Collision& collision) {
    allCPs.insert(allCPs.end(), collision.contacts.begin(), collision.contacts.end());
}

void StepClimber::onCollisionStay(const Collision& collision) {
    allCPs.insert(allCPs.end(), collision.contacts.begin(), collision.contacts.end());
}

void StepClimber::fixedUpdate() {
    Rigidbody* rb = gameObject().getComponent<Rigidbody>();
    if (!rb) {
        allCPs.clear();
        return;
    }
    const Vec3 velocity = rb->velocity();
    ContactPoint ground;
    Vec3 offset;
    if (FindGround(ground, allCPs) && FindStep(offset, allCPs, ground, velocity)) {
        rb->setPosition(rb->position() + offset);
        // The step stopped the body; it carries on with the speed it had before.
        rb->setVelocity(lastVelocity);
    }
    allCPs.clear();
    lastVelocity = velocity;
}

bool StepClimber::FindGround(ContactPoint& groundCP, const std::vector<ContactPoint>& cps) const {
    bool found = false;
    for (const ContactPoint& cp : cps) {
        if (cp.normal.y <= kGroundNormalY) continue;
        // The strict comparison keeps the earlier contact when two are equally upright.
        if (!found || cp.normal.y > groundCP.normal.y) {
            groundCP = cp;
            found = true;
        }
    }
    return found;
}

bool StepClimber::FindStep(Vec3& stepUpOffset, const std::vector<ContactPoint>& cps,
                           const ContactPoint& groundCP, Vec3 currVelocity) const {
    stepUpOffset = Vec3::zero();
    Vec2 horizontal{currVelocity.x, currVelocity.z};
    // Squared speeds are compared, so the limit of 0.0001 is a speed of 0.01 units per second.
    if (horizontal.x * horizontal.x + horizontal.y * horizontal.y < kStillSpeedSq) return false;
    for (const ContactPoint& cp : cps)
        if (ResolveStepUp(stepUpOffset, cp, groundCP)) return true;
    return false;
}

bool StepClimber::ResolveStepUp(Vec3& stepUpOffset, const ContactPoint& stepTestCP,
                                const ContactPoint& groundCP) const {
    stepUpOffset = Vec3::zero();
    if (std::fabs(stepTestCP.normal.y) >= kFaceNormalY) return false;
    if (stepTestCP.point.y - groundCP.point.y >= maxStepHeight) return false;
    Collider* step = stepTestCP.otherCollider.get();
    if (!step) return false;
    // Only what stands still is a step: climbing loose logs or a fallen character lifts a
    // character up the heap, metres above the ground.
    if (const Rigidbody* body = step->attachedRigidbody(); body && !body->isKinematic())
        return false;
    const Vec3 into = Vec3{-stepTestCP.normal.x, 0, -stepTestCP.normal.z}.normalized();
    const Vec3 c = stepTestCP.point;
    const Vec3 origin =
        Vec3{c.x, groundCP.point.y + maxStepHeight + kSkin, c.z} + into * stepSearchOvershoot;
    auto hit = step->raycast(origin, Vec3{0, -1, 0}, maxStepHeight);
    if (!hit) return false;
    const Vec3 landing = Vec3{c.x, hit->point.y + kSkin, c.z} + into * stepSearchOvershoot;
    stepUpOffset = landing - Vec3{c.x, groundCP.point.y, c.z};
    return true;
}

}  // namespace hewn
