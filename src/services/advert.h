// The advertising controller: banner, paced interstitial and rewarded ads, for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/sdk/AdNetworkAds.h"
#include "platform/sdk/AdNetworkTypes.h"
#include "services/CallbackGate.h"

namespace hewn {

class AdNetwork;
class Dispatcher;

class advert : public Component {
  public:
    static advert* instance;

    // Start values come from the ads configuration file (`config`), not from the scene.
    float timer = 0;
    float maxTimer = 0;
    std::string bannerId_ios;
    std::string interstitialId_ios;
    std::string rewardedId_ios;
    std::string bannerId_android;
    std::string interstitialId_android;
    std::string rewardedId_android;
    int32_t rewardedIndex = 0;

    // The ads configuration resource.
    std::string config = "config/ads";

    advert();
    ~advert() override;

    static void reflect(FieldTable<advert>& t);

    void awake() override;
    void update() override;
    void onDestroy() override;

    void init();
    void HandleInitCompleteAction(const InitializationStatus& initstatus);
    void loadAds();
    AdRequest CreateAdRequest();
    void RequestBannerAd();
    void DestroyBannerAd();
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void HandleOnAdOpened(const AdSender& sender, const AdEventArgs& args);
    void HandleOnAdClosed(const AdSender& sender, const AdEventArgs& args);
    void RequestAndLoadRewardedAd();
    void HandleRewardedAdOpened(const AdSender& sender, const AdEventArgs& args);
    void HandleRewardedAdClosed(const AdSender& sender, const AdEventArgs& args);
    void HandleUserEarnedReward(const AdSender& sender, const Reward& args);
    void showRewardedAd(std::string param);
    void OpenAdInspector();
    // Null stands for no parameter.
    void gameState(std::optional<std::string> param1);
    // Expected banner height in pixels, for the current screen.
    static float GetBannerHeight();
    static float GetBannerHeight(int screenHeight, float dpi);

    Routine giveReward();

    // Read-only views for diagnostics and tests.
    const BannerView* banner() const { return bannerView.get(); }
    const InterstitialAd* interstitial() const { return interstitialAd.get(); }
    const RewardedAd* rewarded() const { return rewardedAd.get(); }
    const std::string& lastRewardedAdFor() const { return rewardedAdFor; }
    bool configured() const { return configured_; }

  private:
    std::string rewardedAdFor;
    std::unique_ptr<AppOpenAd> appOpenAd;
    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<InterstitialAd> interstitialAd;
    std::unique_ptr<RewardedAd> rewardedAd;
    std::unique_ptr<RewardedInterstitialAd> rewardedInterstitialAd;

    bool loadConfig();
    AdNetwork* network();
    // Set in awake, read from the network's thread by the handlers.
    AdNetwork* network_ = nullptr;
    Dispatcher* dispatcher_ = nullptr;
    std::string testDeviceId_;
    bool configured_ = false;
    bool warnedNoNetwork_ = false;
    CallbackGate<advert> gate_{this};
};

}  // namespace hewn
