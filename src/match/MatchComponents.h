// Registration of the match-control components.
#pragma once

namespace hewn {
class ComponentRegistry;

void registerMatchComponents(ComponentRegistry& registry);
}  // namespace hewn
