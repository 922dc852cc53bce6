// The renderer's screenshot helper, and registration of the drawing components and systems.
#include "platform/render/Renderer.h"

#include "platform/animation/Figure.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSetup.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/UiSystem.h"

namespace hewn {

// Saves the current view as a picture, lists the drawing components for the registry and gives an
// engine its material library. The screenshot goes through the virtual drawFrame and readPixels,
// so it works with any renderer derived from the class; drawing comes first because readPixels
// returns the last drawn frame.
bool Renderer::writeScreenshot(const std::filesystem::path& path) {
    drawFrame();
    std::vector<uint8_t> px = readPixels();
    std::string error;
    if (px.empty()) {
        engine_.log().error(path.string() + ": nothing was drawn to write");
        return false;
    }
    // writePng leaves its reason in error, which goes to the log as it stands.
    if (!writePng(path, width(), height(), px, error)) {
        engine_.log().error(error);
        return false;
    }
    return true;
}

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<ParticleEffect>("ParticleEffect");
    registry.add<TrailRenderer>("TrailRenderer");
    registry.add<Figure>("Figure");
}

void addRenderSystems(Engine& engine) {
    MaterialLibrary::ensure(engine);
}

}  // namespace hewn
