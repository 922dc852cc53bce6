// The player's character: joystick steering, ground probe, stairs, step pulses, hit and victory.
#pragma once

#include <cstdint>

#include "characters/Movementparent.h"
#include "platform/core/Math.h"

namespace hewn {

class Animator;
class ParticleEffect;
class Rigidbody;

class PlayerMovement : public Movementparent {
  public:
    // Turned and driven: its rigid body is the player's body.
    Ref<Transform> _player;

  private:
    // Last joystick reading (horizontal, vertical, 0).
    Vec3 point;

  public:
    float rotatespeed = 0;

  private:
    Ref<Rigidbody> rbody;

  public:
    float forwardspeed = 0;
    Ref<Animator> _Anim;
    // A tree was claimed during the latest physics tick.
    bool isattack = false;
    float stepSmooth = 2;

  private:
    // Ran on ground during the current hold; enables stair stepping.
    bool ismoved = false;
    bool notmove = false;

  public:
    Ref<Transform> raypoint;

  private:
    // Stopped by the game; steering stays off.
    bool stopmove = false;

  public:
    Ref<ParticleEffect> _effect;
    // A step pulse may be given now.
    bool canhavehaptic = false;

  private:
    float haptictime = 0;

  public:
    int32_t _mask = 0;
    Ref<Transform> camerapoint;

  private:
    // The tutorial hint has been hidden.
    bool hidetut = false;
    // Won: the body is held still.
    bool iswin = false;
    bool steering_ = false;
    bool devicesHeld_ = false;  // keys or a pad steered last frame

  public:
    void SetCutting();
    void Upgrade();
    void Win();
    void gamestop() override;
    void Stopgame();
    void Sweephammer() override;
    void stophaptic() override;
    void ishit() override;
    void Stopmovement();
    void Stophammer();
    void Climbstairs();
    void Move();
    // One step toward (h, v), x right and y up the screen, as the joystick reads.
    void Move(float h, float v);

    // The finger drove the body in the latest frame; otherwise the body brakes to a stop.
    bool steering() const { return steering_; }

    void awake() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    static void reflect(FieldTable<PlayerMovement>& t);

  private:
    // Ground within reach below a point just ahead.
    bool groundAhead();
    // Takes away the along-the-ground speed nobody asks for: the capsule has no friction.
    void brake();
    void setMove(bool on);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
};

}  // namespace hewn
