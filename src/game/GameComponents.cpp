// One list of registrations, so scenes, templates and the validator see the same types.
#include "game/GameComponents.h"

#include "platform/ComponentRegistry.h"

namespace hewn {

void registerAllComponents(ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace hewn
