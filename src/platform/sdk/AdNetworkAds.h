// Ad handles of every format: load, ask whether loaded, show, destroy, and their events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdk/AdNetworkTypes.h"

namespace hewn {

class AdNetwork;
namespace detail {
struct AdState;
}

// One ad of one format. The caller owns the handle; dropping it does not destroy the ad (call
// destroy()), just as with a mobile ad SDK. Calls are made on the game loop; event handlers
// run on the network's worker thread.
class AdHandle {
  public:
    virtual ~AdHandle();
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    void loadAd(const AdRequest& request);
    bool isLoaded() const;
    // Cancels a pending load and takes the ad off the screen. A full-screen ad that is already
    // showing stays up and still reports its closing.
    void destroy();
    bool destroyed() const;

    void onAdLoaded(AdHandler handler);
    void onAdFailedToLoad(AdErrorHandler handler);

    uint64_t id() const { return id_; }
    AdFormat format() const { return format_; }
    const std::string& adUnitId() const { return adUnitId_; }

  protected:
    AdHandle(AdNetwork& network, AdFormat format, std::string adUnitId);
    std::shared_ptr<detail::AdState> state_;

  private:
    uint64_t id_;
    AdFormat format_;
    std::string adUnitId_;
};

// A strip that the network presents by itself once it has loaded.
class BannerView : public AdHandle {
  public:
    BannerView(AdNetwork& network, std::string adUnitId, AdSize size, AdPosition position);
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

  private:
    AdSize size_;
    AdPosition position_;
};

// An ad that covers the screen when shown, until it closes.
class FullScreenAd : public AdHandle {
  public:
    // Shows the ad if it has loaded; otherwise the network ignores the call.
    void show();
    void onAdOpening(AdHandler handler);
    void onAdClosed(AdHandler handler);

  protected:
    using AdHandle::AdHandle;
};

class InterstitialAd : public FullScreenAd {
  public:
    InterstitialAd(AdNetwork& network, std::string adUnitId);
};

class RewardedAd : public FullScreenAd {
  public:
    RewardedAd(AdNetwork& network, std::string adUnitId);
    void onUserEarnedReward(RewardHandler handler);
};

class AppOpenAd : public FullScreenAd {
  public:
    AppOpenAd(AdNetwork& network, std::string adUnitId);
};

class RewardedInterstitialAd : public FullScreenAd {
  public:
    RewardedInterstitialAd(AdNetwork& network, std::string adUnitId);
    void onUserEarnedReward(RewardHandler handler);
};

}  // namespace hewn
