// The analytics controller: one for the whole run; initialises the services at the first scene
// start and turns level start, fail and complete into progression events.
#include "services/analytics.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SocialPlatform.h"
#include "services/advert.h"

namespace hewn {

analytics* analytics::instance = nullptr;

namespace {
int32_t storedIdfa(Engine& engine) {
    return engine.hasPrefs() ? engine.prefs().getInt("idfa", 0) : 0;
}
}  // namespace

void analytics::reflect(FieldTable<analytics>& t) {
    t.operation("initialise", &analytics::initialise);
}

void analytics::awake() {
    if (instance == nullptr)
        instance = this;
    else
        scene().destroy(gameObject());
    scene().keepOnLoad(gameObject());
}

void analytics::start() {
    // A later copy is on its way out; only the surviving controller starts the services.
    if (instance == this) initialise();
}

void analytics::onDestroy() {
    if (instance == this) instance = nullptr;
}

void analytics::initialise() {
    engine().log().info("initialised =======");
    tracking = true;
    if (advert::instance) advert::instance->init();
    if (SocialPlatform* social = engine().system<SocialPlatform>()) {
        if (social->isInitialized()) {
            social->activateApp();
        } else {
            Engine* e = &engine();
            social->init([social, e] {
                social->activateApp();
                social->setAdvertiserTrackingEnabled(storedIdfa(*e) != 0);
            });
        }
    }
    if (AnalyticsRecorder* ga = engine().system<AnalyticsRecorder>()) ga->initialize();
}

std::string analytics::progressionName(int32_t level) {
    // "00": at least two digits; the sign goes before the padding.
    long long v = level;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02lld", std::llabs(v));
    return std::string("Level_") + (v < 0 ? "-" : "") + digits;
}

namespace {
void sendProgression(Engine& engine, ProgressionStatus status, int32_t level) {
    if (AnalyticsRecorder* ga = engine.system<AnalyticsRecorder>())
        ga->addProgressionEvent(status, analytics::progressionName(level));
}
}  // namespace

void analytics::levelStarted(int32_t level) {
    if (tracking) sendProgression(engine(), ProgressionStatus::Start, level);
}

void analytics::levelFailed(int32_t level, float progression) {
    (void)progression;  // the event carries no progression value
    if (tracking) sendProgression(engine(), ProgressionStatus::Fail, level);
}

void analytics::levelFinished(int32_t level) {
    if (tracking) sendProgression(engine(), ProgressionStatus::Complete, level);
}

void analytics::OnAuthorizationRequestDone(AuthorizationTrackingStatus status) {
    std::optional<int32_t> idfa;
    switch (status) {
        case AuthorizationTrackingStatus::NOT_DETERMINED:
        case AuthorizationTrackingStatus::RESTRICTED:
        case AuthorizationTrackingStatus::DENIED:
            engine().log().info(std::string("AuthorizationStatus: ") + trackingStatusName(status));
            idfa = 0;
            break;
        case AuthorizationTrackingStatus::AUTHORIZED:
            engine().log().info("approved ====");
            idfa = 1;
            break;
    }
    if (idfa) {
        if (engine().hasPrefs())
            engine().prefs().setInt("idfa", *idfa);
        else
            engine().log().warning("analytics: no preference store; consent not kept");
    }
    initialise();
    TrackingConsent* consent = engine().system<TrackingConsent>();
    std::string id = consent ? consent->advertisingIdentifier() : std::string();
    // Personal data: only the last four characters reach the log.
    engine().log().info("IDFA: " + maskIdentifier(id));
}

}  // namespace hewn
