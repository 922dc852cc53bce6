// Registers the character components under their type names.
#pragma once

namespace hewn {
class ComponentRegistry;

void registerCharactersComponents(ComponentRegistry& registry);
}  // namespace hewn
