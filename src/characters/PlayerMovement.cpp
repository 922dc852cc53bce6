// Steering the player's character from the on-screen joystick.
#include "characters/PlayerMovement.h"

namespace hewn {

void PlayerMovement::SetCutting() {}
void PlayerMovement::Upgrade() {}
void PlayerMovement::Win() {}
void PlayerMovement::gamestop() {}
void PlayerMovement::Stopgame() {}
void PlayerMovement::Sweephammer() {}
void PlayerMovement::stophaptic() {}
void PlayerMovement::ishit() {}
void PlayerMovement::Stopmovement() {}
void PlayerMovement::Stophammer() {}
void PlayerMovement::Climbstairs() {}
void PlayerMovement::Move() {}
void PlayerMovement::awake() {}
void PlayerMovement::update() {}
void PlayerMovement::fixedUpdate() {}
void PlayerMovement::lateUpdate() {}

void PlayerMovement::reflect(FieldTable<PlayerMovement>& t) {
    reflectShared(t);
    t.field("_player", &PlayerMovement::_player)
        .field("rotatespeed", &PlayerMovement::rotatespeed)
        .field("forwardspeed", &PlayerMovement::forwardspeed)
        .field("isattack", &PlayerMovement::isattack)
        .field("stepSmooth", &PlayerMovement::stepSmooth)
        .field("raypoint", &PlayerMovement::raypoint)
        .field("canhavehaptic", &PlayerMovement::canhavehaptic)
        .field("_mask", &PlayerMovement::_mask)
        .field("camerapoint", &PlayerMovement::camerapoint);
}

}  // namespace hewn
