// Start faults: checked before the first scene, and the match manager's set-up errors.
#include "app/StartFault.h"

#include <algorithm>
#include <vector>

#include "match/Gamemanager.h"
#include "platform/animation/AnimationController.h"
#include "platform/content/JsonReader.h"
#include "platform/core/Engine.h"

namespace hewn::app {

namespace fs = std::filesystem;

namespace {

std::string buildListFault(Engine& engine, const AssetRoots& assets) {
    if (!assets.hasFile("build.json"))
        return "build.json: missing; it lists the scenes the game starts with";
    if (engine.sceneCount() == 0) return "build.json: field 'scenes': lists no scene";
    const std::string& first = engine.buildScenes().front();
    if (!engine.resources().exists(first))
        return "build.json: field 'scenes[0]': no scene '" + first + "'";
    return "";
}

bool holdsText(const nlohmann::json& node) {
    if (node.is_object() && node.value("type", nlohmann::json()) == "Text") return true;
    if (!node.is_structured()) return false;
    return std::any_of(node.begin(), node.end(),
                       [](const nlohmann::json& v) { return holdsText(v); });
}

// Every label draws with one of these; with neither a scene with labels shows no text at all.
std::string fontFault(Engine& engine, const AssetRoots& assets, const std::string& scene) {
    for (const char* font : {"fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSans.ttf"})
        if (assets.hasFile(font)) return "";
    if (!engine.resources().exists(scene) ||
        !holdsText(readJson(engine.resources().loadText(scene))))
        return "";
    return "fonts/DejaVuSans-Bold.ttf and fonts/DejaVuSans.ttf: missing; every label draws "
           "with them";
}

// A controller that does not load leaves every character standing: nobody cuts.
std::string animatorFault(Engine& engine, const AssetRoots& assets) {
    for (const std::string& rel : assets.list("animators")) {
        const fs::path file(rel);
        if (file.extension() != ".json") continue;
        try {
            AnimationController::load(engine.resources(), "animators/" + file.stem().string());
        } catch (const LoadError& e) {
            return e.what();
        }
    }
    return "";
}

}  // namespace

std::string startContentFault(Engine& engine, const AssetRoots& assets, const std::string& scene,
                              bool sceneNamed) {
    for (std::string fault : {sceneNamed ? std::string() : buildListFault(engine, assets),
                              fontFault(engine, assets, scene), animatorFault(engine, assets)})
        if (!fault.empty()) return fault;
    return "";
}

void StartFaultExit::endFrame(Engine& engine) {
    if (engine.quitRequested()) return;
    if (!fault_.empty()) {
        if (headless_) {
            engine.log().error("the match cannot start: " + fault_);
            engine.requestQuit(kContentErrorExit);
        } else if (!shown_) {
            engine.log().error("the match cannot start: " + fault_);
            showPanel(engine);
        }
        return;
    }
    const Gamemanager* gm = Gamemanager::instance;
    if (!headless_ || !gm || gm->contentFault().empty()) return;
    // The match manager has put the message on the log (stderr) already.
    engine.requestQuit(kContentErrorExit);
}

// The match manager's panel, for faults found before there is one.
void StartFaultExit::showPanel(Engine& engine) {
    shown_ = true;
    Gamemanager::showFaultPanel(engine.scene(), fault_);
}

}  // namespace hewn::app
