// The strike relay between a character's model and the character.
#include "characters/Checknoofhit.h"

#include "characters/Movementparent.h"

namespace hewn {

void Checknoofhit::hitno() {
    if (Movementparent* player = _player.get()) player->Killtree();
}

void Checknoofhit::reflect(FieldTable<Checknoofhit>& t) {
    t.field("_player", &Checknoofhit::_player).operation("hitno", &Checknoofhit::hitno);
}

}  // namespace hewn
