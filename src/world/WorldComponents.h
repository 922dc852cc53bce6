// Registers the level world's component types: trees, houses, step and stuck helpers.
#pragma once

namespace hewn {
class ComponentRegistry;

void registerWorldComponents(ComponentRegistry& registry);
}  // namespace hewn
