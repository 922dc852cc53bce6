// The operating system's tracking-consent facility and the device's advertising identifier.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/EngineSystem.h"

namespace hewn {

class Engine;

// Any other value may arrive from the operating system and must be tolerated.
enum class AuthorizationTrackingStatus : int32_t {
    NOT_DETERMINED = 0,
    RESTRICTED = 1,
    DENIED = 2,
    AUTHORIZED = 3,
};

// "NOT_DETERMINED", ... ; "" for a value outside the four.
const char* trackingStatusName(AuthorizationTrackingStatus status);
// Reads the names above, case-insensitively, or their numbers 0 to 3.
std::optional<AuthorizationTrackingStatus> parseTrackingStatus(std::string_view text);

// The status stands for the user's answer, chosen in configuration or by the app.
class TrackingConsent : public EngineSystem {
  public:
    TrackingConsent(Engine& engine, AuthorizationTrackingStatus status);
    ~TrackingConsent() override;
    TrackingConsent(const TrackingConsent&) = delete;
    TrackingConsent& operator=(const TrackingConsent&) = delete;

    void setStatus(AuthorizationTrackingStatus status);
    AuthorizationTrackingStatus trackingAuthorizationStatus() const;
    // The prompt: answers with the status on the game loop at the start of the next frame.
    void requestTrackingAuthorization(std::function<void(AuthorizationTrackingStatus)> done);
    // The device's advertising identifier: all zeros unless tracking is authorised.
    std::string advertisingIdentifier() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// "IDFA"-style identifiers are personal data: logs show the last four characters only.
std::string maskIdentifier(std::string_view id);

}  // namespace hewn
