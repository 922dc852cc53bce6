// Every component type that scene files may name, game and platform alike.
#pragma once

namespace hewn {
class ComponentRegistry;
class Engine;

void registerAllComponents(ComponentRegistry& registry);
}  // namespace hewn
