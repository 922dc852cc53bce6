// Registration of the services' component types.
#include "services/ServicesComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "services/advert.h"
#include "services/analytics.h"

namespace hewn {

void registerServicesComponents(ComponentRegistry& registry) {
    registry.add<advert>("advert");
    registry.add<analytics>("analytics");
}

}  // namespace hewn
