// Inside the local ad network: the ads' shared state, the job queue and the worker thread.
// Only AdNetwork.cpp and AdNetworkAds.cpp include this.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdNetworkTypes.h"

namespace hewn {
class Engine;
}

namespace hewn::detail {

struct AdNetworkCore;

// One ad as the network sees it. Everything after `sender` is guarded by the core's mutex.
struct AdState {
    enum class Phase { New, Loading, Loaded, Failed, Shown };
    AdState(std::weak_ptr<AdNetworkCore> c, uint64_t i, AdFormat f, std::string u)
        : core(std::move(c)), id(i), format(f), unit(std::move(u)) {}
    // Handles may outlive the network; they then do nothing.
    const std::weak_ptr<AdNetworkCore> core;
    const uint64_t id;
    const AdFormat format;
    const std::string unit;
    AdSender sender() const { return AdSender{id, format, unit}; }

    Phase phase = Phase::New;
    bool destroyed = false;
    uint64_t loadToken = 0;  // bumped to drop a pending load
    AdRequest request;       // the last load's request
    std::vector<AdHandler> onLoaded, onOpening, onClosed;
    std::vector<AdErrorHandler> onFailed;
    std::vector<RewardHandler> onEarned;
};

struct AdNetworkCore {
    AdNetworkCore(Engine& engine, AdNetworkSettings settings);
    ~AdNetworkCore();
    void stop();

    // Game loop: the engine's unscaled clock.
    double now() const;
    // Game loop, start of frame: hands the worker what is due by now, which it prepares while
    // the frame runs. End of frame: the worker reports it (state changes, handlers) while the
    // game loop waits, however late the worker is, so results land on a frame fixed by game
    // time.
    void release();
    void settle();

    void schedule(double due, std::function<void()> run);
    void scheduleLocked(double due, std::function<void()> run);
    // Onto the game loop (any thread).
    void post(std::function<void()> work);

    // Trace lines are written on the game loop only.
    static void traceAd(Engine& engine, const char* what, const AdState& ad,
                        const AdRequest& request);
    static void traceSdk(Engine& engine, const char* what);
    void postTrace(const char* what, const std::shared_ptr<AdState>& ad, const AdRequest& request);

    // From the handles, on the game loop.
    void load(const std::shared_ptr<AdState>& ad, const AdRequest& request);
    bool isLoaded(const AdState& ad) const;
    void destroy(const std::shared_ptr<AdState>& ad);
    void show(const std::shared_ptr<AdState>& ad);

    // Jobs, on the worker.
    void finishLoad(const std::shared_ptr<AdState>& ad, uint64_t token);
    void openShown(const std::shared_ptr<AdState>& ad);
    void endCountdown(const std::shared_ptr<AdState>& ad);
    void closeShown(const std::shared_ptr<AdState>& ad);
    bool failingUnit(const std::string& unit) const;

    Engine& engine;
    const AdNetworkSettings settings;

    struct Job {
        double due = 0;
        uint64_t seq = 0;
        std::function<void()> run;
        // Earliest first, then in the order scheduled.
        bool operator<(const Job& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settledCv;
    std::vector<Job> jobs;
    std::vector<Job> pass;  // this frame's jobs, taken at its start
    // A pass goes released -> prepared (worker, during the frame) -> reported (worker, while
    // the game loop waits at the end of the frame).
    uint64_t passGen = 0;
    uint64_t preparedGen = 0;
    uint64_t reportGen = 0;
    uint64_t settledGen = 0;
    bool passOpen = false;
    // Test knob (HEWN_AD_WORKER_DELAY_MS): the worker takes this long over each job, as a slow
    // or starved thread would.
    double workerDelay = 0;
    uint64_t nextSeq = 1;
    uint64_t nextId = 1;
    bool stopping = false;

    bool pauseOnBackground = false;
    RequestConfiguration requestConfig;
    bool initialized = false;
    std::shared_ptr<AdState> shown;  // the full-screen ad on screen
    double shownAt = 0;
    bool closable = false;            // its countdown is over
    std::shared_ptr<AdState> banner;  // the banner on screen

    std::thread worker;  // last: starts once everything above exists

  private:
    void workerLoop();
    // The slow part of the pass's jobs, run while the frame runs; touches no shared state.
    void preparePass(std::unique_lock<std::mutex>& lock);
    // Runs the jobs of the pass, then marks it settled; the game loop waits meanwhile.
    void reportPass(std::unique_lock<std::mutex>& lock);
};

}  // namespace hewn::detail
