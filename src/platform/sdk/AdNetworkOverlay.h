// What the local ad network puts on screen in a window: the banner strip at the bottom and the
// full-screen panel of an interstitial or rewarded ad, with its countdown and close control.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace hewn {

class AdNetwork;
class Button;
class GameObject;
class RectTransform;
class Text;

class AdNetworkOverlay : public Component {
  public:
    // Builds the overlay on a new root object that survives scene loads, over every other UI.
    static AdNetworkOverlay& create(Engine& engine, AdNetwork& network);

    void update() override;

    // Smart banner height in screen pixels for a screen this tall at this density.
    static float bannerPixels(int screenHeight, float dpi);

    GameObject* banner() const { return banner_.get(); }
    GameObject* panel() const { return panel_.get(); }
    Button* closeButton() const { return close_.get(); }
    Text* countdownLabel() const { return countdown_.get(); }

  private:
    void build();
    void showBanner(bool on);
    void showPanel();

    AdNetwork* network_ = nullptr;
    Ref<GameObject> banner_;
    Ref<RectTransform> bannerRect_;
    Ref<GameObject> panel_;
    Ref<Text> title_;
    Ref<Text> countdown_;
    Ref<Button> close_;
};

}  // namespace hewn
