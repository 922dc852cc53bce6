// Adds the local SDK stand-ins to an engine.
#include "platform/sdk/Services.h"

#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkSetup.h"
#include "platform/sdk/ServicesConfig.h"
#include "platform/sdk/SocialPlatform.h"

namespace hewn {

void addServices(Engine& engine, const ServicesOptions& options) {
    ServicesConfig config;
    try {
        config = loadServicesConfig(engine.resources());
    } catch (const LoadError& e) {
        engine.log().error(std::string(e.what()) + "; the service stand-ins use their defaults");
    }
    // Set after loading, because the assignment from the file replaces the whole config.
    config.adNetwork.window = options.window;
    config.adNetwork.closePressed = options.closePressed;
    addAdNetwork(engine, config.adNetwork);
    addAnalyticsRecorder(engine);
    addSocialPlatform(engine);
    addTrackingConsent(engine, options.consent.value_or(config.consent));
}

}  // namespace hewn
