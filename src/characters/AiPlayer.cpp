// The rival's state machine over aistate, walking with a navigation agent.
#include "characters/AiPlayer.h"

namespace hewn {

void AiPlayer::Stopmoving(Attackorb&) {}
void AiPlayer::gamestop() {}
void AiPlayer::Sweephammer() {}
void AiPlayer::Makefloor(Newhouse&) {}
void AiPlayer::ishit() {}
void AiPlayer::Getplayer() {}
void AiPlayer::findingtree() {}
void AiPlayer::Findingboard() {}
void AiPlayer::Walk() {}
void AiPlayer::stop() {}
void AiPlayer::Stophammer() {}
void AiPlayer::awake() {}
void AiPlayer::update() {}
void AiPlayer::fixedUpdate() {}
void AiPlayer::lateUpdate() {}
void AiPlayer::checkTreeDown() {}
void AiPlayer::halt() {}

void AiPlayer::reflect(FieldTable<AiPlayer>& t) {
    reflectShared(t);
    t.field("threshhold", &AiPlayer::threshhold)
        .field("_state", &AiPlayer::_state)
        .field("floorthreshhold", &AiPlayer::floorthreshhold);
}

}  // namespace hewn
