// Setting up the SDK stand-ins: for the host, tools and tests only (cmake/layers.txt); the game
// reaches the facility through the engine.
#pragma once

#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SocialPlatform.h"
#include "platform/sdk/TrackingConsent.h"

namespace hewn {

class Engine;

SocialPlatform& addSocialPlatform(Engine& engine);

AnalyticsRecorder& addAnalyticsRecorder(Engine& engine, std::filesystem::path folder = {});

// Adds the stand-in network to the engine.
AdNetwork& addAdNetwork(Engine& engine, AdNetworkSettings settings = {});

TrackingConsent& addTrackingConsent(
    Engine& engine,
    AuthorizationTrackingStatus status = AuthorizationTrackingStatus::NOT_DETERMINED);

}  // namespace hewn
