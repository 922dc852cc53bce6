// Registration of the presentation components (cards, cameras, settings, tutorial hand).
#pragma once

namespace hewn {
class ComponentRegistry;

void registerPresentationComponents(ComponentRegistry& registry);
}  // namespace hewn
