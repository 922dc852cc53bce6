// The failed-save line: a canvas of its own over the game's, made only once a save fails.
#include "app/SaveWarning.h"

#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace hewn::app {

void SaveWarning::frame() {
    bool failing = engine_.hasPrefs() && engine_.prefs().saveFailing();
    // Nothing is added to the scene until it is needed: runs that save well stay as they were.
    if (failing && !created_) create();
    if (!label_) return;
    if (failing && label_->key.empty()) label_->say("save.failed", kMessage);
    if (!failing) label_->key.clear();
    if (!failing) label_->text = "";
}

void SaveWarning::create() {
    created_ = true;
    GameObject& root = engine_.scene().createObject("SaveWarning");
    engine_.scene().keepOnLoad(root);
    root.addComponent<Canvas>().sortingOrder = 20001;  // over the ad overlay and the fps line
    GameObject& o = engine_.scene().createObject("Label", &root.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0};
    rt.sizeDelta = {1000, 64};
    rt.setAnchoredPosition({0, 24});
    auto& t = o.addComponent<Text>();
    t.fontSize = 40;
    t.color = {1, 0.45f, 0.4f, 1};
    t.setAlignment(TextAnchor::MiddleCenter);
    t.raycastTarget = false;
    label_ = t.ref<Text>();
}

}  // namespace hewn::app
