// The backend-free parts of navigation: agent state access and component registration.
#include "platform/navigation/Navigation.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"

namespace hewn {

NavMeshAgentSimState& Navigation::simState(NavMeshAgent& a) {
    return a.sim_;
}

void registerNavigationComponents(ComponentRegistry& registry) {
    registry.add<NavMeshSurface>("NavMeshSurface");
    registry.add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace hewn
