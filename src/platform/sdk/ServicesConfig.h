// The services' configuration files under assets/: the game's ad settings (config/ads) and the
// local SDK stand-ins' behaviour (config/services). Both are read strictly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/TrackingConsent.h"

namespace hewn {

class Resources;

// The values a build carries for the advertising controller.
struct AdsConfig {
    std::string bannerId_ios;
    std::string interstitialId_ios;
    std::string rewardedId_ios;
    std::string bannerId_android;
    std::string interstitialId_android;
    std::string rewardedId_android;
    int32_t rewardedIndex = 0;
    float timer = 0;           // the pacing timer's start value
    float maxTimer = 0;        // seconds between full-screen ads
    std::string testDeviceId;  // "hewn-local/device/<number>", the stand-in's own
};

// How the local stand-ins behave.
struct ServicesConfig {
    AdNetworkSettings adNetwork;
    AuthorizationTrackingStatus consent = AuthorizationTrackingStatus::NOT_DETERMINED;
};

constexpr const char* kAdsConfigName = "config/ads";
constexpr const char* kServicesConfigName = "config/services";

// Parse and check. `file` names the file in messages; a problem throws LoadError naming the
// file and the field. Every field must be present, of its type, and no other member may be.
AdsConfig parseAdsConfig(const std::string& file, const std::string& text);
ServicesConfig parseServicesConfig(const std::string& file, const std::string& text);

// Reads a named resource (kAdsConfigName, ...) through Resources. Throws LoadError.
AdsConfig loadAdsConfig(Resources& resources, std::string_view name = kAdsConfigName);
ServicesConfig loadServicesConfig(Resources& resources,
                                  std::string_view name = kServicesConfigName);

// For the asset validator: the problems of a data file that is one of the two above (by its
// resource name), else nothing.
std::vector<std::string> checkServicesDataFile(const std::string& name, const std::string& text);

}  // namespace hewn
