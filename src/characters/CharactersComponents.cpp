// Registration of the character components.
#include "characters/CharactersComponents.h"

#include "characters/AiPlayer.h"
#include "characters/Checknoofhit.h"
#include "characters/Log.h"
#include "characters/Movementparent.h"
#include "characters/PlayerMovement.h"
#include "platform/core/ComponentRegistry.h"

namespace hewn {

// The strings are the type names that scene data refers to, so they must stay as they are. Log
// sits in a nested namespace but is registered under its plain name.
void registerCharactersComponents(ComponentRegistry& registry) {
    registry.add<Movementparent>("Movementparent");
    registry.add<Checknoofhit>("Checknoofhit");
    registry.add<characters::Log>("Log");
    registry.add<PlayerMovement>("PlayerMovement");
    registry.add<AiPlayer>("AiPlayer");
}

}  // namespace hewn
