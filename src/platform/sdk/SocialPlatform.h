// The social-platform SDK: initialisation, app activation reports, advertiser-tracking flag.
// The local stand-in keeps that state for the whole run.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/EngineSystem.h"

namespace hewn {

class Engine;

class SocialPlatform : public EngineSystem {
  public:
    explicit SocialPlatform(Engine& engine);
    ~SocialPlatform() override;
    SocialPlatform(const SocialPlatform&) = delete;
    SocialPlatform& operator=(const SocialPlatform&) = delete;

    bool isInitialized() const;
    // Initialisation completes on the game loop at the start of the next frame, then calls
    // onInitComplete. A second call while one is pending is ignored.
    void init(std::function<void()> onInitComplete);
    void activateApp();
    void setAdvertiserTrackingEnabled(bool enabled);

    // Unset until the game sets it.
    std::optional<bool> advertiserTrackingEnabled() const;
    int activations() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace hewn
