// Registers the presentation components under their class names.
#include "presentation/PresentationComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "presentation/ButtonManager.h"
#include "presentation/CameraMovement.h"
#include "presentation/Camera_Movement.h"
#include "presentation/DeviceHint.h"
#include "presentation/EndPanelGate.h"
#include "presentation/HouseMarker.h"
#include "presentation/HouseSigns.h"
#include "presentation/MatchEndClear.h"
#include "presentation/PauseMenu.h"
#include "presentation/Setting.h"
#include "presentation/infinityTut.h"

namespace hewn {

// Ties each component class to a string key spelled exactly like the class, one add call per type,
// in the registry the caller passes in. A new presentation component needs its own include and add
// line here.
void registerPresentationComponents(ComponentRegistry& registry) {
    registry.add<ButtonManager>("ButtonManager");
    registry.add<CameraMovement>("CameraMovement");
    registry.add<Setting>("Setting");
    registry.add<infinityTut>("infinityTut");
    // A different class from CameraMovement above: the underscore alone separates the two keys, so
    // swapping them would exchange the cameras.
    registry.add<Camera_Movement>("Camera_Movement");
    registry.add<EndPanelGate>("EndPanelGate");
    registry.add<PauseMenu>("PauseMenu");
    registry.add<DeviceHint>("DeviceHint");
    registry.add<HouseSigns>("HouseSigns");
    registry.add<HouseMarker>("HouseMarker");
    registry.add<MatchEndClear>("MatchEndClear");
}

}  // namespace hewn
