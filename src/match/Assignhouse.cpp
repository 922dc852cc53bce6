// The rivals' house choice, a method of the match manager that only rivals call.
#include "match/Gamemanager.h"

namespace hewn {

// STUB: the characters code fills this body (best weight from -1000 over _allhouses, +2 for the
// rival's current house, the choice written back into the rival's _houseassign).
void Gamemanager::Assignhouse(AiPlayer& temp, House* _assign) {
    (void)temp;
    (void)_assign;
}

}  // namespace hewn
