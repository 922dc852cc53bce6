// Steering the player's character from the on-screen joystick.
#include "characters/PlayerMovement.h"

#include <algorithm>
#include <cmath>

#include "characters/GroundBrake.h"
#include "match/Gamemanager.h"
#include "platform/animation/Animator.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"

namespace hewn {

namespace {
constexpr float kDeadZone = 0.2f;
constexpr float kStepPulseCooldown = 0.4f;
constexpr float kProbeAhead = 0.5f;
constexpr float kProbeLength = 4.0f;
constexpr float kSpeedBlend = 10.0f;  // velocity change per second toward the running speed
// Only layer 10 answers the stair rays, so the lift and the push in Climbstairs ignore everything
// else they cross.
constexpr uint32_t kStairsMask = layerBit(10);
constexpr float kStairRayLift = 0.2f;
constexpr float kStairForwardReach = 2.0f;
constexpr float kStairBackReach = 1.5f;
constexpr float kStairStepUp = 0.6f;
constexpr float kStairPushBack = -5.0f;  // world Z, whatever the facing
constexpr float kCuttingPerLevel = 0.25f;
// About 30 strikes a second; a higher stored level (an edited store) would have the chop clip
// fire millions of strikes a frame.
constexpr int32_t kMaxCuttingLevel = 100;
}  // namespace

// The body comes from _player, not from this component's own object. Without one rbody stays
// empty: velocity() then reads zero, while setVelocity(), brake() and Climbstairs() do nothing.
void PlayerMovement::awake() {
    if (Transform* body = _player.get())
        if (auto* rb = body->gameObject().getComponent<Rigidbody>()) rbody = rb->ref<Rigidbody>();
    SetCutting();
}

// Turns the stored level into the "cutting" animator value: level 0 gives 1.0, level 4 gives 2.0,
// and the cap of 100 gives 26. With no preferences the level is 0.
void PlayerMovement::SetCutting() {
    int32_t level = engine().hasPrefs() ? engine().prefs().getInt("fastcuttinglevel") : 0;
    // A negative level from a damaged store counts as the first one.
    level = std::clamp(level, 0, kMaxCuttingLevel);
    if (Animator* a = _Anim.get())
        a->setFloat("cutting", static_cast<float>(level) * kCuttingPerLevel + 1.0f);
}

void PlayerMovement::update() {
    // Runs ahead of the early returns below, so the pulse cooldown also elapses while the
    // character is down or stopped.
    if (!canhavehaptic) {
        haptictime += static_cast<float>(engine().time().deltaTime);
        if (haptictime > kStepPulseCooldown + kTimeEpsilon) canhavehaptic = true;
    }
    // Cleared every frame before any return; only a Move() that finds ground sets it again. A
    // frame without steering therefore leaves fixedUpdate() to brake.
    steering_ = false;
    if (isfall || stopmove) return;
    Input* input = engine().system<Input>();
    if (!input) return;
    // The finger first; keys and pads steer when it is off the screen.
    const bool finger = input->pointerHeld() || input->pointerReleased();
    // The frame of the press itself does nothing; steering starts on the next held frame.
    if (input->pointerHeld() && !input->pointerPressed()) Move();
    const Vec2 intent = finger ? Vec2{} : input->moveIntent();
    // Guards the division below against a zero length. A push of (0.3, 0.4) has length 0.5 and
    // becomes (0.6, 0.8), which has length 1 and so clears the dead zone in Move().
    const bool devices = intent.length() > 0;
    // The pad's dead zone is already taken off; the run's speed is one, whatever the push.
    if (devices) Move(intent.x / intent.length(), intent.y / intent.length());
    // Letting go of every key (or the stick) is lifting the finger.
    if (input->pointerReleased() || (devicesHeld_ && !devices && !finger)) {
        // Clearing ismoved along with the speed also ends stair stepping until the next run on
        // ground.
        Stopmovement();
        ismoved = false;
        notmove = false;
        setVelocity(Vec3::zero());
    }
    // Stored only after the release test above, which needs last frame's value to notice that the
    // keys were let go.
    devicesHeld_ = devices;
    if (engine().devKeys() && input->keyHeld(Key::Space)) Movementparent::ishit();
}

void PlayerMovement::Move() {
    Input* input = engine().system<Input>();
    if (!input) return;
    Move(input->axis("Horizontal"), input->axis("Vertical"));
}

void PlayerMovement::Move(float h, float v) {
    point = Vec3{h, v, 0};
    // A reading of exactly 0.2 still counts as no push. Returning here leaves steering_ false, so
    // the body brakes while the finger rests near the centre.
    if (point.length() <= kDeadZone) return;

    float dt = static_cast<float>(engine().time().deltaTime);
    Transform* body = _player.get();
    if (!body) return;
    // 0 is joystick up (world +Z); positive angles turn toward world +X.
    float yaw = std::atan2(h, v) * 57.29578f;
    // With h as the first argument of atan2, up (0, 1) gives 0 degrees, right (1, 0) gives 90 and
    // left gives -90.
    Quat heading = Quat::angleAxis(yaw, Vec3::up());
    // Covers a share of the remaining angle: a rotatespeed of 10 and a frame of 0.02 s turn the
    // body a fifth of the way.
    body->setRotation(slerp(body->rotation(), heading, clamp01(dt * rotatespeed)));
    // Read after the turn, so the body runs where it now faces and curves toward the joystick's
    // direction.
    Vec3 f = body->forward();
    setMove(true);

    // The turn has already been applied, so a character halted at an edge can still rotate.
    if (groundAhead()) {
        if (!hidetut) {
            if (auto* manager = scene().findObjectOfType<Gamemanager>()) manager->hidetut();
            hidetut = true;
        }
        if (canhavehaptic) {
            if (auto* haptics = engine().system<Haptics>()) haptics->medium();
            canhavehaptic = false;
            haptictime = 0;
        }
        // Blends x and z toward the running speed and keeps y, so that falling is not cancelled.
        // With a frame of 0.02 s, c is 0.2: from rest toward 5 the speed becomes 1. From 0.1 s
        // upward the full speed is reached at once.
        Vec3 vel = velocity();
        float c = clamp01(dt * kSpeedBlend);
        setVelocity({vel.x + (f.x * forwardspeed - vel.x) * c, vel.y,
                     vel.z + (f.z * forwardspeed - vel.z) * c});
        ismoved = true;
        steering_ = true;
    } else {
        // No ground ahead: halt at the edge.
        setVelocity(Vec3::zero());
    }
}

// Casts straight down from half a unit ahead of the character, 4 units deep. Without a physics
// system the answer is no ground, which halts the run.
bool PlayerMovement::groundAhead() {
    Physics* physics = engine().system<Physics>();
    if (!physics) return false;
    Vec3 origin = transform().position() + transform().forward().normalized() * kProbeAhead;
    return physics->raycast(origin, Vec3{0, -1, 0}, kProbeLength).has_value();
}

void PlayerMovement::fixedUpdate() {
    if (iswin) setVelocity(Vec3::zero());
    if (!steering_) brake();
    // Reset each tick; Sweephammer() raises it again when a contact claims a tree. lateUpdate()
    // ends the attack animation once a tick has passed without a claim.
    isattack = false;
    if (ismoved) Climbstairs();
}

void PlayerMovement::brake() {
    if (Rigidbody* rb = rbody.get())
        brakeAlongGround(*rb, static_cast<float>(engine().time().fixedDeltaTime));
}

void PlayerMovement::lateUpdate() {
    if (!isattack) Stophammer();
}

void PlayerMovement::Climbstairs() {
    Physics* physics = engine().system<Physics>();
    Rigidbody* rb = rbody.get();
    if (!physics || !rb) return;
    Vec3 o = transform().position() + Vec3::up() * kStairRayLift;
    Vec3 f = transform().forward();
    // The share of the height difference covered per tick: a stepSmooth of 2 and a tick of 0.02 s
    // give 0.04.
    float k = clamp01(stepSmooth * static_cast<float>(engine().time().fixedDeltaTime));
    if (auto hit = physics->raycast(o, f, kStairForwardReach, kStairsMask)) {
        Vec3 p = rb->position();
        // Changes the height only; x and z stay with the velocity. When the facing is level the
        // hit lies 0.2 above the transform, so the target is 0.8 above it.
        rb->setPosition(lerp(p, Vec3{p.x, hit->point.y + kStairStepUp, p.z}, k));
    }
    if (auto hit = physics->raycast(o, -f, kStairBackReach, kStairsMask)) {
        engine().log().info("hit1");
        Vec3 v = rb->velocity();
        rb->setVelocity({0.5f * v.x, v.y, kStairPushBack});
        Vec3 p = rb->position();
        rb->setPosition(lerp(p, Vec3{p.x, hit->point.y, p.z}, k));
    }
}

void PlayerMovement::Stopmovement() {
    setVelocity(Vec3::zero());
    setMove(false);
}

// Called by heavyPulse() in the base: restarting the cooldown keeps a step pulse from following a
// heavy one within 0.4 s.
void PlayerMovement::stophaptic() {
    canhavehaptic = false;
    haptictime = 0;
}

void PlayerMovement::Sweephammer() {
    isattack = true;
    if (Animator* a = _Anim.get()) a->setBool("Attack", true);
}

void PlayerMovement::Stophammer() {
    if (Animator* a = _Anim.get()) a->setBool("Attack", false);
}

void PlayerMovement::ishit() {
    // Tested before the base call, which sets isfall itself. It keeps a character that is already
    // down from playing "hit" again.
    if (isfall) return;
    Movementparent::ishit();
    setMove(false);
    if (Animator* a = _Anim.get()) a->setTrigger("hit");
}

void PlayerMovement::Stopgame() {
    stopmove = true;
    setMove(false);
    Vec3 v = velocity();
    // Keeps the vertical speed, unlike Stopmovement(), so a character stopped in the air still
    // comes down.
    setVelocity({0, v.y, 0});
}

// stayDown() also keeps a fall in progress from ending with the character back up. Carried logs
// stay on the back, whereas Win() drops them through canhit().
void PlayerMovement::gamestop() {
    Stopgame();
    stayDown();
}

void PlayerMovement::Upgrade() {
    if (ParticleEffect* e = _effect.get()) e->play();
}

void PlayerMovement::Win() {
    engine().log().info("victory");
    if (Animator* a = _Anim.get()) a->setTrigger("victory");
    // From here on fixedUpdate() zeroes the velocity every tick, the vertical part included.
    iswin = true;
    canhit();
}

void PlayerMovement::setMove(bool on) {
    if (Animator* a = _Anim.get()) a->setBool("Move", on);
}

Vec3 PlayerMovement::velocity() const {
    const Rigidbody* rb = rbody.get();
    return rb ? rb->velocity() : Vec3::zero();
}

void PlayerMovement::setVelocity(Vec3 v) {
    if (Rigidbody* rb = rbody.get()) rb->setVelocity(v);
}

// rbody is not in the table, which is why awake() has to look it up.
void PlayerMovement::reflect(FieldTable<PlayerMovement>& t) {
    reflectShared(t);
    t.field("_player", &PlayerMovement::_player)
        .field("rotatespeed", &PlayerMovement::rotatespeed)
        .field("forwardspeed", &PlayerMovement::forwardspeed)
        .field("_Anim", &PlayerMovement::_Anim)
        .field("isattack", &PlayerMovement::isattack)
        .field("stepSmooth", &PlayerMovement::stepSmooth)
        .field("raypoint", &PlayerMovement::raypoint)
        .field("_effect", &PlayerMovement::_effect)
        .field("canhavehaptic", &PlayerMovement::canhavehaptic)
        .field("_mask", &PlayerMovement::_mask)
        .field("camerapoint", &PlayerMovement::camerapoint)
        .operation("SetCutting", &PlayerMovement::SetCutting)
        .operation("Upgrade", &PlayerMovement::Upgrade)
        .operation("Win", &PlayerMovement::Win);
}

}  // namespace hewn
