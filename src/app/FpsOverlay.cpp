// Frame rate overlay: a canvas of its own over the game's, kept across scene loads.
#include "app/FpsOverlay.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace hewn::app {

namespace {
constexpr double kShowEvery = 0.5;  // seconds: a number that changes every frame is unreadable
}

FpsOverlay::FpsOverlay(Engine& engine) {
    GameObject& root = engine.scene().createObject("FpsOverlay");
    engine.scene().keepOnLoad(root);
    root.addComponent<Canvas>().sortingOrder = 20000;  // over the ad overlay too
    GameObject& o = engine.scene().createObject("Label", &root.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
    rt.sizeDelta = {520, 48};
    rt.setAnchoredPosition({16, -8});
    auto& t = o.addComponent<Text>();
    t.fontSize = 32;
    t.setAlignment(TextAnchor::MiddleLeft);
    t.raycastTarget = false;
    label_ = t.ref<Text>();
}

void FpsOverlay::frame(double interval, double work) {
    sum_ += interval;
    workSum_ += work;
    ++frames_;
    if (sum_ < kShowEvery || !label_) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms", frames_ / sum_,
                  1000.0 * workSum_ / frames_);
    label_->text = buf;
    sum_ = workSum_ = 0;
    frames_ = 0;
}

}  // namespace hewn::app
