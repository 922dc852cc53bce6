// Registers the services' component types (advert, analytics) for scene files.
#pragma once

namespace hewn {
class ComponentRegistry;

void registerServicesComponents(ComponentRegistry& registry);
}  // namespace hewn
