// Registration of the match-control components.
#include "match/MatchComponents.h"

#include "match/Gamemanager.h"
#include "match/GemMagnetEffect.h"
#include "platform/core/ComponentRegistry.h"

namespace hewn {

// Makes the two match components known to the registry, each under a string equal to its class
// name.
void registerMatchComponents(ComponentRegistry& registry) {
    registry.add<Gamemanager>("Gamemanager");
    registry.add<GemMagnetEffect>("GemMagnetEffect");
}

}  // namespace hewn
