// The local ad network: made-up ads loaded after a delay, events reported from a worker thread.
#include "platform/sdk/AdNetwork.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/AdNetworkAds.h"
#include "platform/sdk/AdNetworkCore.h"
#include "platform/sdk/AdNetworkOverlay.h"
#include "platform/sdk/SdkSetup.h"
#include "platform/ui/UiSystem.h"

namespace hewn {

// Runs a simulated ad network on game time. Calls made on the game loop change ad state under one
// mutex and queue timed jobs. At each frame start the due jobs become a pass for the worker
// thread, and at frame end the game loop waits while the worker runs them. Jobs change the ad
// state under the lock, then call the registered handlers without it, and send trace lines back
// through the engine's dispatcher. A pass must be released before it can be settled, and the
// worker must be stopped before the core goes away, because queued jobs hold plain pointers to it.
const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "app_open";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
    }
    return "unknown";
}

namespace detail {

AdNetworkCore::AdNetworkCore(Engine& e, AdNetworkSettings s) : engine(e), settings(std::move(s)) {
    workerDelay = settings.workerDelaySeconds;
    // A non-empty environment value replaces the setting: "250" gives 0.25 seconds per job.
    // Negative values are clamped to 0, and text that is not a number also reads as 0.
    if (const char* ms = std::getenv("HEWN_AD_WORKER_DELAY_MS"); ms && *ms)
        workerDelay = std::max(0.0, std::strtod(ms, nullptr) / 1000.0);
#ifndef __EMSCRIPTEN__
    // Started in the body, when every member the loop touches has been initialised.
    worker = std::thread([this] { workerLoop(); });
#endif
}

AdNetworkCore::~AdNetworkCore() {
    stop();
}

// Runs from the network's destructor and again from the core's, so a second call returns at the
// flag. Jobs still queued are never run.
void AdNetworkCore::stop() {
    {
        // The lock ends before the join, because the worker needs the mutex to leave its wait;
        // joining while holding it would deadlock.
        std::lock_guard lock(mutex);
        if (stopping) return;
        stopping = true;
    }
    wake.notify_all();
    settledCv.notify_all();
    if (worker.joinable()) worker.join();
}

double AdNetworkCore::now() const {
    return engine.time().unscaledTime;
}

// The caller must already hold the mutex. It is not recursive, so calling schedule() from such a
// place would deadlock. The sequence number keeps jobs with equal due times in the order they were
// queued.
void AdNetworkCore::scheduleLocked(double due, std::function<void()> run) {
    jobs.push_back(Job{due, nextSeq++, std::move(run)});
}

void AdNetworkCore::schedule(double due, std::function<void()> run) {
    std::lock_guard lock(mutex);
    scheduleLocked(due, std::move(run));
}

void AdNetworkCore::workerLoop() {
    std::unique_lock lock(mutex);
    while (true) {
        // The generation test catches a pass released before the worker began to wait, and ignores
        // spurious wake-ups.
        wake.wait(lock, [&] { return stopping || passGen != preparedGen; });
        if (stopping) return;
        preparePass(lock);
        // Prepared jobs are held here until settle() raises reportGen, so no handler runs in the
        // middle of a frame.
        wake.wait(lock, [&] { return stopping || reportGen == passGen; });
        if (stopping) return;
        reportPass(lock);
    }
}

// Entered and left with the lock held. The job count and delay are copied first so that the sleep
// needs no lock: 3 jobs at 0.02 seconds sleep for 0.06 seconds, and the game loop can use the
// network meanwhile.
void AdNetworkCore::preparePass(std::unique_lock<std::mutex>& lock) {
    const size_t n = pass.size();
    const double delay = workerDelay;
    lock.unlock();
    // The stand-in has nothing to fetch: a slowed worker just takes its time over each job.
    if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay * n));
    lock.lock();
    preparedGen = passGen;
}

// The pass is moved to a local list, and the lock is dropped around each job because the jobs take
// the mutex themselves. Anything a handler schedules goes into the main queue and waits for a
// later release().
void AdNetworkCore::reportPass(std::unique_lock<std::mutex>& lock) {
    std::vector<Job> run;
    run.swap(pass);
    for (Job& job : run) {
        // Read with the lock held before each job, so a stop lets the current job finish and drops
        // the rest.
        if (stopping) break;
        lock.unlock();
        job.run();  // handlers run here, on the worker, while the game loop waits
        // Frees what the job captured, such as its share of the ad, while the mutex is not held.
        job.run = nullptr;
        lock.lock();
    }
    settledGen = passGen;
    settledCv.notify_all();
}

void AdNetworkCore::release() {
    std::lock_guard lock(mutex);
    const double clock = now();
    // Taken by game time only: what is due by the start of this frame, in due order.
    auto due = std::stable_partition(jobs.begin(), jobs.end(),
                                     [&](const Job& j) { return j.due > clock + kTimeEpsilon; });
    // With nothing due no pass opens, and settle() returns without waiting for the worker.
    if (due == jobs.end()) return;
    // The partition left the due jobs at the back. At clock 2.0, jobs due at 1.5, 3.0 and 2.0
    // leave 3.0 in the queue and move the other two here.
    pass.assign(std::make_move_iterator(due), std::make_move_iterator(jobs.end()));
    jobs.erase(due, jobs.end());
    // Partitioning keeps queue order, not time order, so the pass is sorted by due time and then
    // sequence.
    std::sort(pass.begin(), pass.end());
    ++passGen;
    passOpen = true;
    wake.notify_all();
}

void AdNetworkCore::settle() {
    std::unique_lock lock(mutex);
    // Closing the flag makes a pass settle once; a frame that released nothing passes straight
    // through.
    if (!passOpen) return;
    passOpen = false;
#ifdef __EMSCRIPTEN__
    // The browser build has one thread: the pass runs here, where the loop waits for it.
    preparedGen = reportGen = passGen;
    if (!stopping) reportPass(lock);
#else
    reportGen = passGen;
    wake.notify_all();
    // Waiting gives up the mutex, which the worker needs to run the jobs. The stop test keeps the
    // game loop from hanging if the worker leaves without settling the pass.
    settledCv.wait(lock, [&] { return stopping || settledGen == passGen; });
#endif
}

void AdNetworkCore::post(std::function<void()> work) {
    engine.dispatcher().post(std::move(work));
}

void AdNetworkCore::traceAd(Engine& engine, const char* what, const AdState& ad,
                            const AdRequest& request) {
    std::string keyword;
    // Joins the keywords with commas and none in front: "a" and "b" become "a,b".
    for (const std::string& k : request.keywords) keyword += (keyword.empty() ? "" : ",") + k;
    auto npa = request.extras.find("npa");
    engine.trace().event("ad", {{"what", what},
                                {"format", adFormatName(ad.format)},
                                {"id", ad.id},
                                {"unit", ad.unit},
                                {"keyword", keyword},
                                {"npa", npa == request.extras.end() ? "" : npa->second}});
}

// The request is copied and the ad shared, so both outlive the calling job. The text is kept as a
// bare pointer and must outlive the posted work, as the string literals passed here do.
void AdNetworkCore::postTrace(const char* what, const std::shared_ptr<AdState>& ad,
                              const AdRequest& request) {
    post([e = &engine, what, ad, request] { traceAd(*e, what, *ad, request); });
}

void AdNetworkCore::traceSdk(Engine& engine, const char* what) {
    engine.trace().event("ad_sdk", {{"what", what}});
}

bool AdNetworkCore::failingUnit(const std::string& unit) const {
    auto& f = settings.failingUnits;
    return std::find(f.begin(), f.end(), unit) != f.end();
}

// ---- jobs, run on the worker ----

void AdNetworkCore::finishLoad(const std::shared_ptr<AdState>& ad, uint64_t token) {
    std::vector<AdHandler> onLoaded;
    std::vector<AdErrorHandler> onFailed;
    AdRequest request;
    bool failed;
    {
        std::lock_guard lock(mutex);
        // Drops a load that was overtaken. Two quick loads take tokens 1 and 2; the job holding 1
        // finds 2 and returns, so only the second load reports.
        if (ad->destroyed || ad->loadToken != token) return;
        failed = failingUnit(ad->unit);
        ad->phase = failed ? AdState::Phase::Failed : AdState::Phase::Loaded;
        request = ad->request;
        // Handlers are copied under the lock and called after it is released, so a handler can
        // call back into the network, for instance to load again, without deadlocking.
        if (failed)
            onFailed = ad->onFailed;
        else
            onLoaded = ad->onLoaded;
        if (!failed && ad->format == AdFormat::Banner) banner = ad;
    }
    AdSender sender = ad->sender();
    if (failed) {
        postTrace("fail", ad, request);
        for (auto& h : onFailed) h(sender, AdErrorEventArgs{"No fill."});
        return;
    }
    postTrace("load", ad, request);
    // A banner goes up as soon as it has loaded.
    if (ad->format == AdFormat::Banner) postTrace("show", ad, request);
    for (auto& h : onLoaded) h(sender, AdEventArgs{});
}

// No check that the ad is still up is needed: show() queues this job ahead of the countdown's end,
// and closing comes only after that.
void AdNetworkCore::openShown(const std::shared_ptr<AdState>& ad) {
    std::vector<AdHandler> handlers;
    AdRequest request;
    {
        std::lock_guard lock(mutex);
        handlers = ad->onOpening;
        request = ad->request;
    }
    postTrace("open", ad, request);
    for (auto& h : handlers) h(ad->sender(), AdEventArgs{});
}

void AdNetworkCore::endCountdown(const std::shared_ptr<AdState>& ad) {
    std::vector<RewardHandler> handlers;
    AdRequest request;
    {
        std::lock_guard lock(mutex);
        if (shown != ad) return;
        // From here closeShownAd() accepts a press.
        closable = true;
        handlers = ad->onEarned;
        request = ad->request;
    }
    if (ad->format == AdFormat::Rewarded || ad->format == AdFormat::RewardedInterstitial) {
        postTrace("reward", ad, request);
        for (auto& h : handlers) h(ad->sender(), Reward{"reward", 1});
    }
}

// The identity check makes repeated closes harmless. Two presses before the first job runs queue
// two jobs, and the second finds no shown ad and reports nothing.
void AdNetworkCore::closeShown(const std::shared_ptr<AdState>& ad) {
    std::vector<AdHandler> handlers;
    AdRequest request;
    {
        std::lock_guard lock(mutex);
        if (shown != ad) return;
        shown.reset();
        closable = false;
        handlers = ad->onClosed;
        request = ad->request;
    }
    // Reported even when the handle was destroyed while the ad was up.
    postTrace("close", ad, request);
    for (auto& h : handlers) h(ad->sender(), AdEventArgs{});
}

// ---- calls from the handles, on the game loop ----

void AdNetworkCore::load(const std::shared_ptr<AdState>& ad, const AdRequest& request) {
    uint64_t token;
    {
        std::lock_guard lock(mutex);
        // The phase stays Shown after an ad closes, so each full-screen ad is shown at most once;
        // another showing needs a new handle.
        if (ad->destroyed || ad->phase == AdState::Phase::Shown) return;
        ad->request = request;
        ad->phase = AdState::Phase::Loading;
        token = ++ad->loadToken;
        // A banner that is reloading leaves the screen until the new load succeeds.
        if (banner == ad) banner.reset();
        // The job shares ownership of the ad, so it can finish even if the caller drops the
        // handle.
        scheduleLocked(now() + settings.loadSeconds, [this, ad, token] { finishLoad(ad, token); });
    }
    traceAd(engine, "request", *ad, request);
}

bool AdNetworkCore::isLoaded(const AdState& ad) const {
    std::lock_guard lock(mutex);
    return !ad.destroyed && ad.phase == AdState::Phase::Loaded;
}

// Leaves the shown ad alone, so its countdown and close jobs still find it. A second call does
// nothing and writes no trace line.
void AdNetworkCore::destroy(const std::shared_ptr<AdState>& ad) {
    AdRequest request;
    {
        std::lock_guard lock(mutex);
        if (ad->destroyed) return;
        ad->destroyed = true;
        ++ad->loadToken;  // a pending load is dropped
        if (banner == ad) banner.reset();
        request = ad->request;
    }
    traceAd(engine, "destroy", *ad, request);
}

void AdNetworkCore::show(const std::shared_ptr<AdState>& ad) {
    AdRequest request;
    bool ready;
    {
        std::lock_guard lock(mutex);
        // Only one full-screen ad can be up at a time; a refused call changes no state and is just
        // traced.
        ready = !ad->destroyed && ad->phase == AdState::Phase::Loaded && !shown;
        request = ad->request;
        if (ready) {
            ad->phase = AdState::Phase::Shown;
            shown = ad;
            shownAt = now();
            closable = false;
            double end = shownAt + settings.showSeconds;
            // This frame's pass has already been taken, so the opening is reported at the end of
            // the next frame at the earliest.
            scheduleLocked(shownAt, [this, ad] { openShown(ad); });
            // With showSeconds 5, an ad shown at 10.0 ends at 15.0. The headless close below has
            // the same due time but a later sequence number, so the reward comes before the close;
            // reversed, this job would find no shown ad and give none.
            scheduleLocked(end, [this, ad] { endCountdown(ad); });
            // Headless, nobody presses close: the ad closes itself when its time is up.
            if (!settings.window && !settings.closePressed)
                scheduleLocked(end, [this, ad] { closeShown(ad); });
        }
    }
    traceAd(engine, ready ? "show" : "show_ignored", *ad, request);
}

}  // namespace detail

// ---- AdNetwork ----

AdNetwork::AdNetwork(Engine& engine, AdNetworkSettings settings)
    : core_(std::make_shared<detail::AdNetworkCore>(engine, std::move(settings))) {}

// Stops the worker explicitly, so handlers end with the network even if something else briefly
// shares the core.
AdNetwork::~AdNetwork() {
    core_->stop();
}

void AdNetwork::setiOSAppPauseOnBackground(bool pause) {
    std::lock_guard lock(core_->mutex);
    core_->pauseOnBackground = pause;
}

bool AdNetwork::iOSAppPauseOnBackground() const {
    std::lock_guard lock(core_->mutex);
    return core_->pauseOnBackground;
}

void AdNetwork::setRequestConfiguration(const RequestConfiguration& config) {
    {
        std::lock_guard lock(core_->mutex);
        core_->requestConfig = config;
    }
    detail::AdNetworkCore::traceSdk(core_->engine, "configure");
}

RequestConfiguration AdNetwork::requestConfiguration() const {
    std::lock_guard lock(core_->mutex);
    return core_->requestConfig;
}

void AdNetwork::initialize(InitCompleteHandler onComplete) {
    detail::AdNetworkCore* core = core_.get();
    detail::AdNetworkCore::traceSdk(core->engine, "init");
    // The plain core pointer is enough because the worker that runs the job is joined before the
    // core is destroyed. Each call queues its own completion, so calling twice reports twice.
    core->schedule(core->now() + core->settings.initSeconds, [core, onComplete] {
        {
            std::lock_guard lock(core->mutex);
            core->initialized = true;
        }
        core->post([e = &core->engine] { detail::AdNetworkCore::traceSdk(*e, "ready"); });
        if (onComplete) onComplete(InitializationStatus{true});
    });
}

bool AdNetwork::initialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

void AdNetwork::openAdInspector(AdInspectorClosedHandler onClosed) {
    detail::AdNetworkCore* core = core_.get();
    detail::AdNetworkCore::traceSdk(core->engine, "inspector");
    // The stand-in has nothing to inspect: the inspector closes at once, cleanly.
    core->schedule(core->now(), [onClosed] {
        if (onClosed) onClosed(std::nullopt);
    });
}

void AdNetwork::executeInUpdate(std::function<void()> work) {
    core_->post(std::move(work));
}

const AdNetworkSettings& AdNetwork::settings() const {
    return core_->settings;
}

std::optional<AdSender> AdNetwork::shownAd() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->shown) return std::nullopt;
    return core_->shown->sender();
}

double AdNetwork::countdownLeft() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->shown || core_->closable) return 0;
    // Clamped because the clock can pass the end before the worker marks the ad closable: an end
    // of 15.0 read at 15.02 would give -0.02.
    return std::max(0.0, core_->shownAt + core_->settings.showSeconds - core_->now());
}

// Only queues the close; true means the press was accepted, and the ad stays up until the worker
// runs the job at the end of a later frame.
bool AdNetwork::closeShownAd() {
    std::lock_guard lock(core_->mutex);
    if (!core_->shown || !core_->closable) return false;
    std::shared_ptr<detail::AdState> ad = core_->shown;
    detail::AdNetworkCore* core = core_.get();
    core_->scheduleLocked(core_->now(), [core, ad] { core->closeShown(ad); });
    return true;
}

std::optional<AdSender> AdNetwork::bannerOnScreen() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->banner) return std::nullopt;
    return core_->banner->sender();
}

bool AdNetwork::bannerShown() const {
    std::lock_guard lock(core_->mutex);
    return core_->banner != nullptr;
}

void AdNetwork::beginFrame(Engine& engine) {
    core_->release();
    // The network puts its ads on the UI, headless too, so that a full-screen ad owns every tap
    // there as it does in a window; the overlay survives scene loads.
    if (!overlay_ && engine.system<UiSystem>())
        overlay_ = AdNetworkOverlay::create(engine, *this).ref<AdNetworkOverlay>();
}

void AdNetwork::endFrame(Engine&) {
    // Settled before the overlay updates, so the overlay sees the states reported in this frame.
    core_->settle();
    // An ad shown late in the frame (a routine, as the scene is left) is up in the frame that
    // draws next: the world never shows bright for a frame between an end panel and the ad.
    if (AdNetworkOverlay* o = overlay_.get()) o->update();
}

// If a network is already registered it is returned as it is, and the settings passed in are
// ignored.
AdNetwork& addAdNetwork(Engine& engine, AdNetworkSettings settings) {
    if (AdNetwork* existing = engine.system<AdNetwork>()) return *existing;
    return EngineHost(engine).addSystem(std::make_unique<AdNetwork>(engine, std::move(settings)));
}

}  // namespace hewn
