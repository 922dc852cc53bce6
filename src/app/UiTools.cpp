// UI clicks and dumps for input files, the bot and the end of a run.
#include "app/UiTools.h"

#include "platform/core/Engine.h"
#include "platform/debug/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace hewn::app {

// Walks from the object up to its root, putting each parent in front: "Label" under "FpsOverlay"
// gives "FpsOverlay/Label". Siblings with the same name share a path.
std::string pathOf(const GameObject& obj) {
    std::string p = obj.name();
    for (const Transform* t = obj.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

bool clickPath(Engine& engine, const std::string& path) {
    GameObject* obj = engine.scene().find(path);
    if (obj) {
        // A button that is inactive or disabled does not end the search; a usable Toggle on the
        // same object is still tried. The result is that of click() itself.
        if (auto* b = obj->getComponent<Button>(); b && b->isActiveAndEnabled()) return b->click();
        if (auto* t = obj->getComponent<Toggle>(); t && t->isActiveAndEnabled()) return t->click();
    }
    engine.log().info("click: nothing to click at " + path);
    return false;
}

void dumpUi(Engine& engine) {
    std::string labels = "[", buttons = "[";
    for (auto* t : engine.scene().findObjectsOfType<Text>()) {
        // A length above 1 means an entry follows the opening bracket, so commas fall only between
        // entries. The closing brackets are added in the event below, and an empty list becomes
        // "[]".
        if (labels.size() > 1) labels += ",";
        labels += "{\"path\":" + jsonQuote(pathOf(t->gameObject())) +
                  ",\"text\":" + jsonQuote(t->text) + "}";
    }
    for (auto* b : engine.scene().findObjectsOfType<Button>()) {
        if (buttons.size() > 1) buttons += ",";
        buttons += "{\"path\":" + jsonQuote(pathOf(b->gameObject())) +
                   ",\"interactable\":" + (b->interactable ? "true" : "false") + "}";
    }
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    engine.trace().event("ui",
                         {{"labels", RawJson{labels + "]"}}, {"buttons", RawJson{buttons + "]"}}});
}

}  // namespace hewn::app
