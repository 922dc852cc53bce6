// A keyboard-and-mouse free-fly camera for looking around a level.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace hewn {

class Camera_Movement : public Component {
  public:
    float mainSpeed = 15;
    float shiftAdd = 25;
    float maxShift = 1000;
    float camSens = 0.25f;

  private:
    Vec3 lastMouse{255, 255, 255};
    // Boost factor, grown while Shift is held and decaying to 1, never lower.
    float totalRun = 1;
    bool isRotating = false;
    // Distance Q or E moves the camera this frame, with delta time already applied.
    float speedMultiplier = 0;

  public:
    float mouseSensitivity = 5;

  private:
    // Pitch in degrees, kept within -90 to 90 and negated when written to the transform.
    float rotationY = 0;

  public:
    static void reflect(FieldTable<Camera_Movement>& t);

    void update() override;

    bool amIRotating() const { return isRotating; }
    float boost() const { return totalRun; }
    float pitch() const { return rotationY; }

  private:
    Vec3 GetBaseInput() const;
    void look();
    void fly();
};

}  // namespace hewn
