// The local social-platform stand-in: remembers its initialisation and the tracking flag.
#include "platform/sdk/SocialPlatform.h"

#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/sdk/SdkSetup.h"

namespace hewn {

// Keeps initialisation, activation and tracking state behind one mutex and reports accepted calls
// on the trace. init() marks itself pending and posts its completion to the engine's dispatcher;
// the posted task sets the initialised flag and then runs the callback. This state is shared, not
// uniquely owned, so that the task can hold a weak link to it. The lock is released before
// tracing, posting or calling back.
struct SocialPlatform::Impl {
    explicit Impl(Engine& e) : engine(e) {}
    Engine& engine;
    mutable std::mutex mutex;
    bool initialized = false;
    bool initPending = false;
    std::optional<bool> trackingEnabled;
    int activations = 0;
};

SocialPlatform::SocialPlatform(Engine& engine) : impl_(std::make_shared<Impl>(engine)) {}

SocialPlatform::~SocialPlatform() = default;

bool SocialPlatform::isInitialized() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->initialized;
}

void SocialPlatform::init(std::function<void()> onInitComplete) {
    {
        std::lock_guard lock(impl_->mutex);
        // Both flags are tested and the pending one set under one lock, so two threads cannot both
        // post a completion. The callback of a refused call is dropped and never runs.
        if (impl_->initialized || impl_->initPending) return;
        impl_->initPending = true;
    }
    impl_->engine.trace().event("social", {{"what", "init"}});
    // The weak link keeps a late completion from reaching a stand-in that has gone.
    std::weak_ptr<Impl> weak = impl_;
    impl_->engine.dispatcher().post([weak, done = std::move(onInitComplete)] {
        // The strong reference keeps the state alive until the task ends, even if the callback
        // destroys the SocialPlatform.
        auto impl = weak.lock();
        if (!impl) return;
        {
            // The scope ends the lock before the callback, which may call isInitialized(); that
            // locks the same mutex and would deadlock if it were still held.
            std::lock_guard lock(impl->mutex);
            impl->initialized = true;
            impl->initPending = false;
        }
        impl->engine.trace().event("social", {{"what", "ready"}});
        if (done) done();
    });
}

void SocialPlatform::activateApp() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->activations;
    }
    impl_->engine.trace().event("social", {{"what", "activate"}});
}

void SocialPlatform::setAdvertiserTrackingEnabled(bool enabled) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->trackingEnabled = enabled;
    }
    impl_->engine.trace().event("social", {{"what", "tracking"}, {"enabled", enabled}});
}

std::optional<bool> SocialPlatform::advertiserTrackingEnabled() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->trackingEnabled;
}

int SocialPlatform::activations() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->activations;
}

SocialPlatform& addSocialPlatform(Engine& engine) {
    // A second call returns the first instance with the state it has gathered.
    if (SocialPlatform* existing = engine.system<SocialPlatform>()) return *existing;
    return EngineHost(engine).addSystem(std::make_unique<SocialPlatform>(engine));
}

}  // namespace hewn
