// Ad handles: thin views of an ad's state inside the network.
#include "platform/sdk/AdNetworkAds.h"

#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdNetworkCore.h"

namespace hewn {

namespace {
using detail::AdState;

// Subscriptions change the ad's handler lists under the network's lock.
template <class H>
void subscribe(const std::shared_ptr<AdState>& s, std::vector<H> AdState::*list, H handler) {
    // The ad holds only a weak reference to the core, so subscribing after the network is gone
    // does nothing. Empty handlers are refused here because the jobs call each list entry without
    // testing it.
    auto core = s->core.lock();
    if (!core || !handler) return;
    // The worker copies these lists under the same mutex when it reports an event. A handler added
    // after that copy is not called for that event.
    std::lock_guard lock(core->mutex);
    ((*s).*list).push_back(std::move(handler));
}
}  // namespace

AdHandle::AdHandle(AdNetwork& network, AdFormat format, std::string adUnitId)
    : format_(format), adUnitId_(std::move(adUnitId)) {
    // Ids come from a counter in the core, so the lock keeps them unique across handles.
    std::lock_guard lock(network.core_->mutex);
    id_ = network.core_->nextId++;
    state_ = std::make_shared<AdState>(network.core_, id_, format_, adUnitId_);
}

// Queued jobs share the ad's state, so a load in progress still completes and calls its handlers
// after the handle is gone.
AdHandle::~AdHandle() = default;

void AdHandle::loadAd(const AdRequest& request) {
    if (auto core = state_->core.lock()) core->load(state_, request);
}

bool AdHandle::isLoaded() const {
    auto core = state_->core.lock();
    return core && core->isLoaded(*state_);
}

void AdHandle::destroy() {
    if (auto core = state_->core.lock()) core->destroy(state_);
}

// Also true once the network itself is gone, when the ad can no longer load or show.
bool AdHandle::destroyed() const {
    auto core = state_->core.lock();
    if (!core) return true;
    std::lock_guard lock(core->mutex);
    return state_->destroyed;
}

void AdHandle::onAdLoaded(AdHandler handler) {
    subscribe(state_, &AdState::onLoaded, std::move(handler));
}

void AdHandle::onAdFailedToLoad(AdErrorHandler handler) {
    subscribe(state_, &AdState::onFailed, std::move(handler));
}

// Size and position stay in the handle; the shared ad state is created without them.
BannerView::BannerView(AdNetwork& network, std::string adUnitId, AdSize size, AdPosition position)
    : AdHandle(network, AdFormat::Banner, std::move(adUnitId)), size_(size), position_(position) {}

// Gives the caller no result: a refused call appears only in the trace, as "show_ignored", so
// check isLoaded() first.
void FullScreenAd::show() {
    if (auto core = state_->core.lock()) core->show(state_);
}

void FullScreenAd::onAdOpening(AdHandler handler) {
    subscribe(state_, &AdState::onOpening, std::move(handler));
}

void FullScreenAd::onAdClosed(AdHandler handler) {
    subscribe(state_, &AdState::onClosed, std::move(handler));
}

InterstitialAd::InterstitialAd(AdNetwork& network, std::string adUnitId)
    : FullScreenAd(network, AdFormat::Interstitial, std::move(adUnitId)) {}

RewardedAd::RewardedAd(AdNetwork& network, std::string adUnitId)
    : FullScreenAd(network, AdFormat::Rewarded, std::move(adUnitId)) {}

// Called when the countdown ends, while the ad is still up, and so before the onAdClosed handlers.
void RewardedAd::onUserEarnedReward(RewardHandler handler) {
    subscribe(state_, &AdState::onEarned, std::move(handler));
}

AppOpenAd::AppOpenAd(AdNetwork& network, std::string adUnitId)
    : FullScreenAd(network, AdFormat::AppOpen, std::move(adUnitId)) {}

RewardedInterstitialAd::RewardedInterstitialAd(AdNetwork& network, std::string adUnitId)
    : FullScreenAd(network, AdFormat::RewardedInterstitial, std::move(adUnitId)) {}

void RewardedInterstitialAd::onUserEarnedReward(RewardHandler handler) {
    subscribe(state_, &AdState::onEarned, std::move(handler));
}

}  // namespace hewn
