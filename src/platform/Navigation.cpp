// The backend-free parts of navigation: agent state access and component registration.
#include "platform/Navigation.h"

#include "platform/ComponentRegistry.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavMeshSurface.h"

namespace hewn {

NavMeshAgentSimState& Navigation::simState(NavMeshAgent& a) {
    return a.sim_;
}

void registerNavigationComponents(ComponentRegistry& registry) {
    registry.add<NavMeshSurface>("NavMeshSurface");
    registry.add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace hewn
