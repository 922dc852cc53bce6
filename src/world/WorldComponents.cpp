// Registers the level world's component types under their class names.
#include "world/WorldComponents.h"

#include "platform/ComponentRegistry.h"
#include "world/Attackorb.h"
#include "world/Floor.h"
#include "world/House.h"
#include "world/Newhouse.h"
#include "world/Stairs.h"
#include "world/Treemanager.h"
#include "world/buildnavemesh.h"
#include "world/stuckcollider.h"

namespace hewn {

void registerWorldComponents(ComponentRegistry& registry) {
    registry.add<Attackorb>("Attackorb");
    registry.add<Treemanager>("Treemanager");
    registry.add<Floor>("Floor");
    registry.add<House>("House");
    registry.add<Newhouse>("Newhouse");
    registry.add<Stairs>("Stairs");
    registry.add<stuckcollider>("stuckcollider");
    registry.add<buildnavemesh>("buildnavemesh");
}

}  // namespace hewn
