// The local tracking-consent stand-in: a configured answer and a made-up advertising identifier.
#include "platform/sdk/TrackingConsent.h"

#include <cctype>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/sdk/SdkSetup.h"

namespace hewn {

namespace {
// Made up for this stand-in; no device has it.
constexpr const char* kMadeUpIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal lengths are what make indexing b in the loop valid.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

// parseTrackingStatus() compares input with these names, so changing one also changes which
// configuration text is accepted.
const char* trackingStatusName(AuthorizationTrackingStatus status) {
    switch (status) {
        case AuthorizationTrackingStatus::NOT_DETERMINED:
            return "NOT_DETERMINED";
        case AuthorizationTrackingStatus::RESTRICTED:
            return "RESTRICTED";
        case AuthorizationTrackingStatus::DENIED:
            return "DENIED";
        case AuthorizationTrackingStatus::AUTHORIZED:
            return "AUTHORIZED";
    }
    return "";
}

std::optional<AuthorizationTrackingStatus> parseTrackingStatus(std::string_view text) {
    // Tries the values 0 to 3, so a status numbered outside that range could not be parsed.
    // "Denied" matches by name in any letter case and "2" matches by number; "02" or text with
    // spaces around it matches neither and gives nullopt.
    for (int v = 0; v <= 3; ++v) {
        auto s = static_cast<AuthorizationTrackingStatus>(v);
        if (equalsIgnoreCase(text, trackingStatusName(s)) || text == std::to_string(v)) return s;
    }
    return std::nullopt;
}

// Leaves the last four characters readable: ABCD1234 becomes ****1234. An id of four characters or
// fewer is hidden completely, since its last four would be all of it.
std::string maskIdentifier(std::string_view id) {
    if (id.size() <= 4) return "****";
    return "****" + std::string(id.substr(id.size() - 4));
}

struct TrackingConsent::Impl {
    Impl(Engine& e, AuthorizationTrackingStatus s) : engine(e), status(s) {}
    Engine& engine;
    mutable std::mutex mutex;
    AuthorizationTrackingStatus status;
};

TrackingConsent::TrackingConsent(Engine& engine, AuthorizationTrackingStatus status)
    : impl_(std::make_shared<Impl>(engine, status)) {}

TrackingConsent::~TrackingConsent() = default;

// Also changes the answer to a prompt that is already posted but has not run yet, because the task
// reads the status when it runs.
void TrackingConsent::setStatus(AuthorizationTrackingStatus status) {
    std::lock_guard lock(impl_->mutex);
    impl_->status = status;
}

AuthorizationTrackingStatus TrackingConsent::trackingAuthorizationStatus() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->status;
}

// The answer comes through the dispatcher, not from within this call. Nothing merges repeated
// requests: each one posts its own task and gets its own answer. The weak link drops the answer,
// callback included, if this object has gone by then.
void TrackingConsent::requestTrackingAuthorization(
    std::function<void(AuthorizationTrackingStatus)> done) {
    impl_->engine.trace().event("consent", {{"what", "prompt"}});
    std::weak_ptr<Impl> weak = impl_;
    impl_->engine.dispatcher().post([weak, done = std::move(done)] {
        auto impl = weak.lock();
        if (!impl) return;
        AuthorizationTrackingStatus status;
        {
            // Copies the status out under the lock so that the callback runs without it and can
            // call setStatus() or read the status again.
            std::lock_guard lock(impl->mutex);
            status = impl->status;
        }
        impl->engine.trace().event("consent",
                                   {{"what", "answer"}, {"status", static_cast<int>(status)}});
        // Calling an empty std::function would throw, so a request made without a callback is only
        // traced.
        if (done) done(status);
    });
}

std::string TrackingConsent::advertisingIdentifier() const {
    std::lock_guard lock(impl_->mutex);
    // Only AUTHORIZED yields the made-up identifier; the other statuses, NOT_DETERMINED included,
    // give the zero one.
    return impl_->status == AuthorizationTrackingStatus::AUTHORIZED ? kMadeUpIdentifier
                                                                    : kZeroIdentifier;
}

TrackingConsent& addTrackingConsent(Engine& engine, AuthorizationTrackingStatus status) {
    // An existing instance keeps its own status and the argument is ignored; setStatus() is the
    // way to change it.
    if (TrackingConsent* existing = engine.system<TrackingConsent>()) return *existing;
    return EngineHost(engine).addSystem(std::make_unique<TrackingConsent>(engine, status));
}

}  // namespace hewn
