// Wires the local SDK stand-ins (ad network, game analytics, social platform, tracking
// consent) into an engine, from assets/config/services.json.
#pragma once

#include <optional>

#include "platform/sdk/TrackingConsent.h"

namespace hewn {

class Engine;

struct ServicesOptions {
    bool window = false;        // draw the ad panel and banner strip
    bool closePressed = false;  // headless, the shown ad waits for a press on its Close
    // The consent prompt's answer, overriding the configuration (the app's command line).
    std::optional<AuthorizationTrackingStatus> consent;
};

// A bad or missing configuration file is reported on the log (file and field) and the
// stand-ins run on their defaults; the game goes on.
void addServices(Engine& engine, const ServicesOptions& options = {});

}  // namespace hewn
