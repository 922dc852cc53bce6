// Registers the level world's component types under their class names.
#include "world/WorldComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "world/Attackorb.h"
#include "world/Fieldguard.h"
#include "world/Floor.h"
#include "world/House.h"
#include "world/Newhouse.h"
#include "world/StairClimb.h"
#include "world/Stairs.h"
#include "world/StepClimber.h"
#include "world/Treemanager.h"
#include "world/buildnavemesh.h"
#include "world/playerstuck.h"
#include "world/stuckcollider.h"

namespace hewn {

// Ties each component class to the string that stands for it, spelled exactly like the class,
// lower case included. Scene data names a component's type by such a string, so renaming one here
// also means changing the scenes that use it. buildingparts is not listed because it is a plain
// struct, not a Component.
void registerWorldComponents(ComponentRegistry& registry) {
    registry.add<Attackorb>("Attackorb");
    registry.add<Treemanager>("Treemanager");
    registry.add<Floor>("Floor");
    registry.add<House>("House");
    registry.add<Newhouse>("Newhouse");
    registry.add<StepClimber>("StepClimber");
    registry.add<StairClimb>("StairClimb");
    registry.add<Stairs>("Stairs");
    registry.add<playerstuck>("playerstuck");
    registry.add<stuckcollider>("stuckcollider");
    registry.add<buildnavemesh>("buildnavemesh");
    registry.add<Fieldguard>("Fieldguard");
}

}  // namespace hewn
