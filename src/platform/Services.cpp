// Adds the local SDK stand-ins to an engine.
#include "platform/Services.h"

#include "platform/AdNetwork.h"
#include "platform/Engine.h"
#include "platform/GameAnalytics.h"
#include "platform/Resources.h"
#include "platform/ServicesConfig.h"
#include "platform/SocialPlatform.h"

namespace hewn {

// Loads the services configuration and adds the ad network, analytics, social platform and
// tracking consent in turn. A LoadError is logged, not passed on, and set-up continues with a
// default-constructed configuration.
void addServices(Engine& engine, const ServicesOptions& options) {
    ServicesConfig config;
    try {
        config = loadServicesConfig(engine.resources());
    } catch (const LoadError& e) {
        engine.log().error(std::string(e.what()) + "; the service stand-ins use their defaults");
    }
    // Set after loading, which replaces the whole config.
    config.adNetwork.window = options.window;
    addAdNetwork(engine, config.adNetwork);
    addGameAnalytics(engine);
    addSocialPlatform(engine);
    // Consent given in the options wins over the configured value.
    addTrackingConsent(engine, options.consent.value_or(config.consent));
}

}  // namespace hewn
