// The renderer's screenshot helper, and registration of the drawing components and systems.
#include "platform/Renderer.h"

#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/Figure.h"
#include "platform/Light.h"
#include "platform/MaterialLibrary.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Screenshot.h"
#include "platform/TrailRenderer.h"
#include "platform/UiSystem.h"

namespace hewn {

// A screenshot is made by drawing a fresh frame, reading its pixels back and writing them as a
// PNG; if there are no pixels or the write fails, the reason is logged and the result is false.
// The two free functions prepare an engine for drawing: one registers the component types by name,
// the other ensures the material library.
bool Renderer::writeScreenshot(const std::filesystem::path& path) {
    // Drawn here so that the pixels read next come from this call's frame.
    drawFrame();
    std::vector<uint8_t> px = readPixels();
    std::string error;
    if (px.empty()) {
        engine_.log().error(path.string() + ": nothing was drawn to write");
        return false;
    }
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
