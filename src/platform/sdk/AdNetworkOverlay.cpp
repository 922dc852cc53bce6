// The ad overlay: plain UI components, refreshed every frame from the network's screen state.
#include "platform/sdk/AdNetworkOverlay.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace hewn {

namespace {
// Builds a canvas with a bottom banner strip and a full-screen panel, then on each update copies
// the ad network's state onto them: what is visible, the title, the countdown and whether Close
// can be pressed. The network decides all of that; the one thing sent back to it is the close
// request from the button. create() has to set the network pointer before build(), because build()
// copies it into the button's listener. The update helpers work through the refs that build()
// stores.
constexpr int32_t kOverlayOrder = 10000;  // over the game's own canvases
const Color kPanelColor{0.07f, 0.08f, 0.11f, 0.97f};
const Color kBannerColor{0.16f, 0.18f, 0.24f, 1};
const Color kCloseColor{0.95f, 0.95f, 0.97f, 1};
const Color kInk{0.07f, 0.08f, 0.11f, 1};

GameObject& element(Engine& e, const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 pivot, Vec2 size, Vec2 at = {}) {
    GameObject& o = e.scene().createObject(name, &parent.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.sizeDelta = size;
    rt.setAnchoredPosition(at);
    return o;
}

// Labels are not raycast targets, so a press that lands on the word "Close" goes to the button's
// image beneath it.
Text& label(GameObject& o, const char* text, int size, Color color) {
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.outlineWidth = 0;
    t.raycastTarget = false;
    return t;
}
}  // namespace

AdNetworkOverlay& AdNetworkOverlay::create(Engine& engine, AdNetwork& network) {
    GameObject& root = engine.scene().createObject("AdOverlay");
    engine.scene().keepOnLoad(root);
    root.addComponent<Canvas>().sortingOrder = kOverlayOrder;
    auto& overlay = root.addComponent<AdNetworkOverlay>();
    overlay.network_ = &network;
    overlay.build();
    // Brings the new strip and panel in line with the network at once instead of leaving them as
    // built until the next frame.
    overlay.update();
    return overlay;
}

// The height steps with the screen and scales with density, 160 dpi being the unit: 1920 pixels
// tall at 320 dpi gives 90 * 2 = 180. The limits are exclusive, so a screen of exactly 720 gets
// the 50 base and one of exactly 400 gets 32.
float AdNetworkOverlay::bannerPixels(int screenHeight, float dpi) {
    float base = screenHeight > 720 ? 90.0f : screenHeight > 400 ? 50.0f : 32.0f;
    return base * (dpi / 160.0f);
}

void AdNetworkOverlay::build() {
    Engine& e = engine();
    GameObject& root = gameObject();

    // The height of 150 is only a starting value; showBanner() replaces it whenever the strip is
    // on.
    GameObject& banner = element(e, "Banner", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 150});
    auto& strip = banner.addComponent<Image>();
    strip.color = kBannerColor;
    GameObject& bannerText = element(e, "Label", banner, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    label(bannerText, "Test ad - banner", 40, {0.85f, 0.88f, 0.95f, 1});
    banner_ = banner.ref();
    bannerRect_ = banner.getComponent<RectTransform>()->ref<RectTransform>();

    // The panel's image takes every tap, so nothing under it can be pressed while it is up.
    GameObject& panel = element(e, "Panel", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    panel.addComponent<Image>().color = kPanelColor;
    GameObject& title =
        element(e, "Title", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 120}, {0, 220});
    title_ = label(title, "Test ad", 72, {1, 1, 1, 1}).ref<Text>();
    GameObject& countdown = element(e, "Countdown", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                    {900, 90}, {0, 40});
    countdown_ = label(countdown, "", 56, {0.75f, 0.8f, 0.9f, 1}).ref<Text>();
    GameObject& close = element(e, "Close", panel, {1, 1}, {1, 1}, {1, 1}, {260, 120}, {-40, -60});
    close.addComponent<Image>().color = kCloseColor;
    auto& button = close.addComponent<Button>();
    button.cancel = true;  // Escape or the pad's B close it too, once it is live
    // The listener holds the raw network pointer, not the overlay, so the network has to outlive
    // this button.
    button.onClick.addListener([net = network_] { net->closeShownAd(); });
    close_ = button.ref<Button>();
    GameObject& closeText = element(e, "Label", close, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    label(closeText, "Close", 52, kInk);
    panel_ = panel.ref();
}

void AdNetworkOverlay::update() {
    if (!network_ || !banner_ || !panel_) return;
    showBanner(network_->bannerShown());
    showPanel();
}

void AdNetworkOverlay::showBanner(bool on) {
    if (banner_->activeSelf() != on) banner_->setActive(on);
    if (!on || !bannerRect_) return;
    float scale = gameObject().getComponent<Canvas>()->scaleFactor();
    float px = bannerPixels(engine().screenHeight(), engine().dpi());
    // The size is in canvas units, so screen pixels are divided by the canvas scale: 180 pixels at
    // scale 1.5 become 120 units. A scale of zero cannot be divided by, and the pixel value is
    // used as it is.
    bannerRect_->sizeDelta.y = scale > 0 ? px / scale : px;
}

void AdNetworkOverlay::showPanel() {
    std::optional<AdSender> shown = network_->shownAd();
    if (panel_->activeSelf() != shown.has_value()) panel_->setActive(shown.has_value());
    if (!shown) return;
    bool rewarded =
        shown->format == AdFormat::Rewarded || shown->format == AdFormat::RewardedInterstitial;
    title_->text = rewarded ? "Test ad - rewarded" : "Test ad - interstitial";
    double left = network_->countdownLeft();
    // Rounds up so that the label never shows 0 while time remains: 4.2 seconds read as 5, and 0.3
    // as 1.
    int seconds = static_cast<int>(std::ceil(left));
    if (left > 0)
        countdown_->text =
            std::string(rewarded ? "Reward in " : "Close in ") + std::to_string(seconds);
    else
        countdown_->text = rewarded ? "Reward earned" : "";
    // Uses the same limit as the text above, so Close goes live in the very update that ends the
    // countdown.
    close_->interactable = left <= 0;
}

}  // namespace hewn
