// The advertising network: SDK set-up, the ads' loading and showing, and their events.
// This build ships a local stand-in that serves made-up ads from a worker thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/sdk/AdNetworkTypes.h"

namespace hewn {

class Engine;
class AdHandle;
class AdNetworkOverlay;
namespace detail {
struct AdNetworkCore;
}

// How the stand-in behaves. Seconds are unscaled engine time.
struct AdNetworkSettings {
    double initSeconds = 0.5;  // until initialisation reports complete
    double loadSeconds = 1.0;  // from a load request to the loaded (or failed) event
    double showSeconds = 5.0;  // a shown ad's countdown; headless, it then closes by itself
    std::vector<std::string> failingUnits;  // ad unit ids whose loads fail
    bool window = false;                    // full-screen panel and banner strip drawn on screen
    // Someone presses Close (the autoplay bot headless): the ad waits for it there too.
    bool closePressed = false;
    // Real seconds the worker spends on each job (tests of a slow worker; the environment
    // variable HEWN_AD_WORKER_DELAY_MS sets it for a whole run).
    double workerDelaySeconds = 0;
};

// Events are reported from the worker thread. At the start of a frame the worker is handed
// everything due by then (unscaled engine time), which it prepares while the frame runs; at the
// end of the frame it reports all of it (the ads' new state, the handlers) while the game loop
// waits for it, however slow or starved the thread is. So the game loop never sees a state
// change in the middle of a frame, and a run stays the same from one time to the next: an event
// due by frame N changes what the network reports from frame N+1 on and reaches the game loop,
// through the dispatcher, at the start of frame N+1 (N+2 for what frame N itself asked for).
class AdNetwork : public EngineSystem {
  public:
    AdNetwork(Engine& engine, AdNetworkSettings settings);
    // Stops and joins the worker; handlers do not run after this.
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // Game loop only.
    void setiOSAppPauseOnBackground(bool pause);
    bool iOSAppPauseOnBackground() const;
    void setRequestConfiguration(const RequestConfiguration& config);
    RequestConfiguration requestConfiguration() const;
    void initialize(InitCompleteHandler onComplete);
    bool initialized() const;
    void openAdInspector(AdInspectorClosedHandler onClosed);

    // The network's main-thread executor: safe from any thread; the work runs on the game loop
    // at the start of the next frame.
    void executeInUpdate(std::function<void()> work);

    const AdNetworkSettings& settings() const;
    // In a window, what draws the ads (null headless, or before the first frame).
    AdNetworkOverlay* overlay() const { return overlay_.get(); }
    // The full-screen ad on screen, if any (its handle may already be gone).
    std::optional<AdSender> shownAd() const;
    // Seconds left on the shown ad's countdown (0 once the close control is live).
    double countdownLeft() const;
    // The close control: closes the shown ad once its countdown is over.
    bool closeShownAd();
    // The banner on screen, if any.
    std::optional<AdSender> bannerOnScreen() const;
    bool bannerShown() const;

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;
    int order() const override { return -100; }

  private:
    friend class AdHandle;
    friend class FullScreenAd;
    friend class RewardedAd;
    friend class RewardedInterstitialAd;
    std::shared_ptr<detail::AdNetworkCore> core_;
    Ref<AdNetworkOverlay> overlay_;  // in a window: the banner strip and full-screen panel
};

}  // namespace hewn
