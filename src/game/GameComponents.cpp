// One list of registrations, so scenes, templates and the validator see the same types.
#include "game/GameComponents.h"

#include "characters/CharactersComponents.h"
#include "match/MatchComponents.h"
#include "platform/ComponentRegistry.h"
#include "presentation/PresentationComponents.h"
#include "world/WorldComponents.h"
#include "services/ServicesComponents.h"

namespace hewn {

void registerAllComponents(ComponentRegistry& registry) {
    registerMatchComponents(registry);
    registerCharactersComponents(registry);
    registerWorldComponents(registry);
    registerServicesComponents(registry);
    registerPresentationComponents(registry);
}

}  // namespace hewn
