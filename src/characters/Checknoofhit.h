// Relay on a character's animated model: the cutting animation's strike event becomes a strike.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace hewn {

class Movementparent;

class Checknoofhit : public Component {
  public:
    Ref<Movementparent> _player;

    // Called by the strike event of the cutting animation.
    void hitno();

    static void reflect(FieldTable<Checknoofhit>& t);
};

}  // namespace hewn
