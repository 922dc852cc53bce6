// The advertising controller: one for the whole run, ads requested through the ad network.
#include "services/advert.h"

#include "platform/content/Prefs.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Haptics.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/ServicesConfig.h"

namespace hewn {

// Keeps a single controller alive across scenes and paces its ads. Awake reads the settings and
// looks up the network, init configures and starts that network, and two seconds later the banner
// and the first interstitial are requested. Network events come in through gate_ and are posted to
// the dispatcher where they touch game state, so that state changes on the game loop. The timer
// grows each update, holds interstitials back until maxTimer, and returns to zero when a
// full-screen ad closes. If the settings or the network are absent, network() yields null and the
// requests do nothing.
advert* advert::instance = nullptr;

advert::advert() = default;

// The gate closes before the members go: a handler already running on the network's thread
// finishes first, and later ones find no target. Closing it again after onDestroy does no harm,
// since that only sets the same pointer to null.
advert::~advert() {
    gate_.close();
    if (instance == this) instance = nullptr;
}

void advert::reflect(FieldTable<advert>& t) {
    t.resource("config", &advert::config);
    t.operation("ShowInterstitialAd", &advert::ShowInterstitialAd);
    t.operation("RequestAndLoadRewardedAd", &advert::RequestAndLoadRewardedAd);
    t.operation("showRewardedAd", &advert::showRewardedAd);
    t.operation("DestroyBannerAd", &advert::DestroyBannerAd);
    t.operation("DestroyInterstitialAd", &advert::DestroyInterstitialAd);
    t.operation("OpenAdInspector", &advert::OpenAdInspector);
}

// Only the first copy takes the dispatcher, network and settings. A later copy keeps configured_
// false, so its network() stays null until it is destroyed.
void advert::awake() {
    if (instance == nullptr) {
        instance = this;
        dispatcher_ = &engine().dispatcher();
        network_ = engine().system<AdNetwork>();
        configured_ = loadConfig();
    } else {
        // The first controller carries on with its ads and its timer.
        scene().destroy(gameObject());
    }
    scene().keepOnLoad(gameObject());
}

// The members are assigned only after loadAdsConfig has returned, so a LoadError leaves them at
// their defaults. The starting timer is configurable too: with timer 20 and maxTimer 30, the first
// interstitial becomes possible after 10 seconds.
bool advert::loadConfig() {
    try {
        AdsConfig c = loadAdsConfig(engine().resources(), config);
        timer = c.timer;
        maxTimer = c.maxTimer;
        bannerId_ios = c.bannerId_ios;
        interstitialId_ios = c.interstitialId_ios;
        rewardedId_ios = c.rewardedId_ios;
        bannerId_android = c.bannerId_android;
        interstitialId_android = c.interstitialId_android;
        rewardedId_android = c.rewardedId_android;
        rewardedIndex = c.rewardedIndex;
        testDeviceId_ = c.testDeviceId;
        return true;
    } catch (const LoadError& e) {
        // Without its settings the controller stays quiet: no ads, the game goes on.
        engine().log().error(std::string("advert: ") + e.what() + "; ads are off");
        return false;
    }
}

void advert::onDestroy() {
    // Closed before the ads are destroyed, so an event raised while they are taken down no longer
    // reaches this object.
    gate_.close();
    // A surplus copy destroyed in awake stops here and leaves the surviving controller's pointer
    // alone.
    if (instance != this) return;
    instance = nullptr;
    // The app is going: take the ads down with their controller.
    for (AdHandle* ad :
         {static_cast<AdHandle*>(bannerView.get()), static_cast<AdHandle*>(interstitialAd.get()),
          static_cast<AdHandle*>(rewardedAd.get())})
        if (ad) ad->destroy();
}

void advert::update() {
    timer += static_cast<float>(engine().time().deltaTime);
}

// The one switch for all ad requests: callers give up on null. A failed configuration was already
// logged by loadConfig, and a missing network is logged once, however many requests follow.
AdNetwork* advert::network() {
    if (!configured_) return nullptr;
    if (!network_ && !warnedNoNetwork_) {
        warnedNoNetwork_ = true;
        engine().log().warning("advert: no ad network attached; ads are off");
    }
    return network_;
}

// Can run more than once, because analytics calls it at its start and again after the tracking
// answer. Each run schedules loadAds, whose requests replace the ads already held.
void advert::init() {
    AdNetwork* net = network();
    if (!net) return;
    net->setiOSAppPauseOnBackground(true);
    RequestConfiguration rc;
    rc.tagForChildDirectedTreatment = kTagForChildDirectedTreatmentUnspecified;
    rc.testDeviceIds = {"SIMULATOR", testDeviceId_};
    // Set before initialize and before the first ad request, so the tags and test devices are in
    // place when ads load.
    net->setRequestConfiguration(rc);
    net->initialize(gate_.bind(
        [](advert& a, const InitializationStatus& s) { a.HandleInitCompleteAction(s); }));
    // On the timer, whether or not initialisation has completed by then.
    invoke("loadAds", 2.0, [this] { loadAds(); });
}

void advert::HandleInitCompleteAction(const InitializationStatus& initstatus) {
    (void)initstatus;
    // network_ needs no test: this handler is bound only after init has found it non-null.
    network_->executeInUpdate([] {});
}

// Rewarded ads are not part of this; they load only through RequestAndLoadRewardedAd.
void advert::loadAds() {
    RequestBannerAd();
    RequestAndLoadInterstitialAd();
}

// The preference is read anew for each request, so a changed tracking answer counts from the next
// ad loaded.
AdRequest advert::CreateAdRequest() {
    // Personalised ads only for a player who authorised tracking (a stored 1); anyone else, a
    // damaged value too, asks for non-personalised ones: "npa" is only ever "0" or "1".
    const bool consented = engine().hasPrefs() && engine().prefs().getInt("idfa", 0) == 1;
    AdRequest request;
    request.keywords.push_back("game");
    // A stored 1 gives "0"; a missing store, 0 or a stray 7 gives "1".
    request.extras["npa"] = consented ? "0" : "1";
    return request;
}

void advert::RequestBannerAd() {
    AdNetwork* net = network();
    if (!net) return;
    if (bannerView) bannerView->destroy();
    bannerView = std::make_unique<BannerView>(*net, bannerId_android, AdSize::SmartBanner,
                                              AdPosition::Bottom);
    bannerView->loadAd(CreateAdRequest());
}

void advert::DestroyBannerAd() {
    // The reset below leaves null, so a second call ends here.
    if (!bannerView) return;
    bannerView->destroy();
    bannerView.reset();
}

void advert::RequestAndLoadInterstitialAd() {
    AdNetwork* net = network();
    if (!net) return;
    if (interstitialAd) interstitialAd->destroy();
    interstitialAd = std::make_unique<InterstitialAd>(*net, interstitialId_android);
    // Handlers are attached before loadAd, so no event of this ad can precede them.
    interstitialAd->onAdOpening(gate_.bind(
        [](advert& a, const AdSender& s, const AdEventArgs& e) { a.HandleOnAdOpened(s, e); }));
    interstitialAd->onAdClosed(gate_.bind(
        [](advert& a, const AdSender& s, const AdEventArgs& e) { a.HandleOnAdClosed(s, e); }));
    interstitialAd->loadAd(CreateAdRequest());
}

void advert::ShowInterstitialAd() {
    // With maxTimer 30, a call at 29.9 does nothing and one at 30 goes on. The timer is not reset
    // here but when the ad closes.
    if (timer < maxTimer) return;
    // An ad still loading leaves the timer as it is, so the next call may try again.
    if (!interstitialAd || !interstitialAd->isLoaded()) return;
    interstitialAd->show();
    RequestAndLoadInterstitialAd();
}

void advert::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->destroy();
    interstitialAd.reset();
}

// The network reports from its own thread: these handlers only hand work to the game loop.
void advert::HandleOnAdOpened(const AdSender&, const AdEventArgs&) {
    // The component may go between the post and the job's turn, so the reference is tested when
    // the job runs.
    dispatcher_->post([self = ref<advert>()] {
        if (self) self->gameState("show");
    });
}

void advert::HandleOnAdClosed(const AdSender&, const AdEventArgs&) {
    dispatcher_->post([self = ref<advert>()] {
        if (!self) return;
        self->gameState("hide");
        self->RequestAndLoadInterstitialAd();
    });
}

void advert::RequestAndLoadRewardedAd() {
    AdNetwork* net = network();
    if (!net) return;
    rewardedAd = std::make_unique<RewardedAd>(*net, rewardedId_android);
    rewardedAd->onUserEarnedReward(gate_.bind(
        [](advert& a, const AdSender& s, const Reward& r) { a.HandleUserEarnedReward(s, r); }));
    rewardedAd->onAdOpening(gate_.bind([](advert& a, const AdSender& s, const AdEventArgs& e) {
        a.HandleRewardedAdOpened(s, e);
    }));
    rewardedAd->onAdClosed(gate_.bind([](advert& a, const AdSender& s, const AdEventArgs& e) {
        a.HandleRewardedAdClosed(s, e);
    }));
    rewardedAd->loadAd(CreateAdRequest());
}

void advert::HandleRewardedAdOpened(const AdSender&, const AdEventArgs&) {
    dispatcher_->post([self = ref<advert>()] {
        if (self) self->gameState("show");
    });
}

void advert::HandleRewardedAdClosed(const AdSender&, const AdEventArgs&) {
    dispatcher_->post([self = ref<advert>()] {
        if (self) self->gameState("hide");
    });
}

void advert::HandleUserEarnedReward(const AdSender&, const Reward&) {
    // Posted because startRoutine has to run on the game loop, not on the network's thread.
    dispatcher_->post([self = ref<advert>()] {
        if (self) self->startRoutine(self->giveReward());
    });
}

// Waits one frame before the new request, which replaces the ad that has just reported the reward.
Routine advert::giveReward() {
    co_await next_frame();
    RequestAndLoadRewardedAd();
}

void advert::showRewardedAd(std::string param) {
    if (!rewardedAd) return;
    // Recorded before show(), so lastRewardedAdFor already answers for this ad when its events
    // arrive.
    rewardedAdFor = std::move(param);
    rewardedAd->show();
}

void advert::OpenAdInspector() {
    AdNetwork* net = network();
    if (!net) return;
    net->openAdInspector(gate_.bind([](advert& a, const std::optional<AdInspectorError>& error) {
        if (error) {
            std::string message = error->message;
            (void)message;
        }
        a.network_->executeInUpdate([] {});
    }));
}

// Null and words other than "show" and "hide" change nothing. Haptics are released while an ad is
// open and initialised again afterwards.
void advert::gameState(std::optional<std::string> param1) {
    if (!param1) return;
    // Only iOS acts on release and re-initialise; the stand-in keeps them so they can be seen.
    Haptics* haptics = engine().system<Haptics>();
    if (*param1 == "show") {
        if (haptics) haptics->release();
    } else if (*param1 == "hide") {
        if (haptics) haptics->initialise();
        // Rewarded ads come through here too: closing one at timer 45 with maxTimer 30 puts the
        // next interstitial another 30 seconds away.
        timer = 0;
    }
}

float advert::GetBannerHeight() {
    // Without a controller there is no engine to ask, and a dpi of 0 makes the height 0.
    if (!instance) return GetBannerHeight(0, 0);
    const Engine& e = instance->engine();
    return GetBannerHeight(e.screenHeight(), e.dpi());
}

// The base height is scaled from 160 dpi, Android's baseline density: a screen 1920 high at 320
// dpi gives 90 * 2 = 180 pixels. The limits are exclusive, so 720 falls to 50 and 400 to 32.
float advert::GetBannerHeight(int screenHeight, float dpi) {
    float base = screenHeight > 720 ? 90.0f : screenHeight > 400 ? 50.0f : 32.0f;
    return base * (dpi / 160.0f);
}

}  // namespace hewn
