// Plain values the ad network passes around: requests, configuration, event arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hewn {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen, RewardedInterstitial };

// "banner", "interstitial", "rewarded", "app_open", "rewarded_interstitial".
const char* adFormatName(AdFormat format);

// What one load asks for: targeting keywords and network extras ("npa" and the like).
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

// Child-directed treatment: the network's "unspecified" value.
constexpr int kTagForChildDirectedTreatmentUnspecified = -1;

// Settings every request of the run carries.
struct RequestConfiguration {
    int tagForChildDirectedTreatment = kTagForChildDirectedTreatmentUnspecified;
    std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
    bool complete = false;
};

// Who raised an event. A copy, so that it can cross threads safely.
struct AdSender {
    uint64_t id = 0;
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
};

struct AdEventArgs {};

struct AdErrorEventArgs {
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// The inspector's closing report: an error message, or nothing when it closed cleanly.
struct AdInspectorError {
    std::string message;
};

enum class AdPosition { Top, Bottom };

// Smart banner: full screen width, height chosen by the network for the screen.
enum class AdSize { SmartBanner };

using AdHandler = std::function<void(const AdSender&, const AdEventArgs&)>;
using AdErrorHandler = std::function<void(const AdSender&, const AdErrorEventArgs&)>;
using RewardHandler = std::function<void(const AdSender&, const Reward&)>;
using InitCompleteHandler = std::function<void(const InitializationStatus&)>;
using AdInspectorClosedHandler = std::function<void(const std::optional<AdInspectorError>&)>;

}  // namespace hewn
