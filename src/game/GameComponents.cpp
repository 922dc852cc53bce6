// One list of registrations, so scenes, templates and the validator see the same types.
#include "game/GameComponents.h"

#include "characters/CharactersComponents.h"
#include "match/MatchComponents.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "presentation/PresentationComponents.h"
#include "services/ServicesComponents.h"
#include "world/WorldComponents.h"

namespace hewn {

// Fills the given registry by calling one registration function per area, platform areas first and
// then the game's own. It keeps no state and checks nothing itself; what gets registered is
// decided inside those functions. A new area needs its own call here before its components can be
// found through this registry.
void registerAllComponents(ComponentRegistry& registry) {
    registerPhysicsComponents(registry);
    registerNavigationComponents(registry);
    registerAnimationComponents(registry);
    registerUiComponents(registry);
    registerRenderComponents(registry);
    registerMatchComponents(registry);
    registerCharactersComponents(registry);
    registerWorldComponents(registry);
    registerServicesComponents(registry);
    registerPresentationComponents(registry);
}

}  // namespace hewn
