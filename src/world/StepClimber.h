// Lifts a rigid body onto a low step it runs into, from the contacts of the previous step.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/physics/Collision.h"

namespace hewn {

class StepClimber : public Component {
  public:
    float maxStepHeight = 0.4f;         // highest step above the ground contact
    float stepSearchOvershoot = 0.01f;  // how far past the step's face the landing is sought

    static void reflect(FieldTable<StepClimber>& t);

    void fixedUpdate() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionStay(const Collision& collision) override;

  private:
    std::vector<ContactPoint> allCPs;  // gathered since the last physics tick
    Vec3 lastVelocity;

    bool FindGround(ContactPoint& groundCP, const std::vector<ContactPoint>& allCPs) const;
    bool FindStep(Vec3& stepUpOffset, const std::vector<ContactPoint>& allCPs,
                  const ContactPoint& groundCP, Vec3 currVelocity) const;
    bool ResolveStepUp(Vec3& stepUpOffset, const ContactPoint& stepTestCP,
                       const ContactPoint& groundCP) const;
};

}  // namespace hewn
