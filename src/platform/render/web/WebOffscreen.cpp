// What the web build does without: offscreen drawing (the page's canvas is the only GL
// context) and PNG files (the browser test takes its screenshots from the page).
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/DrawBaseline.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"

namespace hewn {

std::unique_ptr<Renderer> createOffscreenRenderer(Engine& engine, int, int, RenderOptions) {
    engine.log().error("offscreen drawing: not in the web build (the page draws on its canvas)");
    return nullptr;
}

std::unique_ptr<DrawBaseline> createDrawBaseline(int, int, std::string& error) {
    error = "not in the web build";
    return nullptr;
}

std::unique_ptr<FrameBaseline> createFrameBaseline(Renderer&, std::string& error) {
    error = "not in the web build";
    return nullptr;
}

bool writePng(const std::filesystem::path&, int, int, const std::vector<uint8_t>&,
              std::string& error) {
    error = "PNG files are not written in the web build: the browser takes the screenshot";
    return false;
}

bool readPng(const std::filesystem::path&, int&, int&, std::vector<uint8_t>&, std::string& error) {
    error = "PNG files are not read in the web build";
    return false;
}

}  // namespace hewn
