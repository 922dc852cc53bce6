// A small world for the services' tests: an assets folder with the ads configuration and two
// scenes holding the controllers, a preference store and a trace that can be read back.
#pragma once

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>  // reading the trace back
#include <string>
#include <vector>

#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Haptics.h"
#include "platform/input/InputSetup.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkSetup.h"
#include "platform/sdk/SocialPlatform.h"
#include "platform/sdk/TrackingConsent.h"
#include "services/ServicesComponents.h"
#include "services/advert.h"
#include "services/analytics.h"
#include "support/TestEngine.h"

namespace hewn::test {

// The ids end in 2 for iOS and 1 for Android, so a test can tell from an id alone which platform's
// entry was picked.
inline const char* kTestAdsConfig = R"({
  "bannerId_ios": "hewn-local/banner/2", "interstitialId_ios": "hewn-local/interstitial/2",
  "rewardedId_ios": "hewn-local/rewarded/2",
  "bannerId_android": "hewn-local/banner/1", "interstitialId_android": "hewn-local/interstitial/1",
  "rewardedId_android": "hewn-local/rewarded/1",
  "rewardedIndex": 0, "timer": 0, "maxTimer": 10,
  "testDeviceId": "hewn-local/device/7"
})";

// The constructor only writes files. A test then calls make() to build the engine, load() to bring
// in a scene, and run() to let time pass, and reads the results back from the trace file. The
// engine is declared after the folder, so it is destroyed first, while its files still exist.
struct ServicesWorld {
    TempDir dir;
    std::unique_ptr<Engine> engine;
    AdNetworkSettings settings;

    ServicesWorld() {
        settings.initSeconds = 0.5;
        settings.loadSeconds = 1.0;
        settings.showSeconds = 3.0;
        dir.write("assets/config/ads.json", kTestAdsConfig);
        dir.write("assets/scenes/First.json",
                  R"({"objects": [{"name": "Services", "components": [
                      {"type": "advert"}, {"type": "analytics"}]}]})");
        // Next holds the same two controllers as First, so moving from one scene to the other
        // meets a second pair of them. The extra Level object exists only here.
        dir.write("assets/scenes/Next.json",
                  R"({"objects": [{"name": "Services", "components": [
                      {"type": "advert"}, {"type": "analytics"}]},
                      {"name": "Level"}]})");
    }

    // Builds the engine; `withAds` adds the threaded ad network.
    Engine& make(bool withAds = true) {
        auto reg = std::make_shared<ComponentRegistry>();
        registerServicesComponents(*reg);
        // Calling make() again destroys the previous engine, so references taken from it dangle.
        engine = makeEngine(reg, dir.path / "assets");
        // Opened before the systems are added, so that what they trace from the start is in the
        // file.
        engine->trace().open((dir.path / "trace.jsonl").string());
        // The constructor writes no preference file; a test that needs stored values must write
        // data/prefs.json before make().
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "data" / "prefs.json", &engine->log()));
        // The settings are handed over here, so a test changes them before calling make().
        if (withAds) addAdNetwork(*engine, settings);
        addAnalyticsRecorder(*engine);
        addSocialPlatform(*engine);
        addTrackingConsent(*engine);
        addHaptics(*engine);
        return *engine;
    }

    void load(const std::string& scene = "scenes/First") {
        EngineHost(*engine).loadSceneNow(scene);
    }
    // Runs whole frames until `seconds` of game time have passed.
    void run(double seconds) { runEngine(*engine, seconds, kFrame); }

    AdNetwork& network() { return *engine->system<AdNetwork>(); }
    // Read from a static rather than from this world's engine, so a scene with the controller must
    // be loaded first.
    advert& controller() { return *advert::instance; }

    // Trace lines of one kind, in order.
    std::vector<nlohmann::json> trace(const std::string& ev) {
        // The file is read through a second stream while the engine still has it open, so buffered
        // lines must be written out first.
        engine->trace().flush();
        std::ifstream in(dir.path / "trace.jsonl");
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) {
            // A malformed line throws here and fails the test instead of being skipped.
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == ev) out.push_back(j);
        }
        return out;
    }
    std::vector<nlohmann::json> ads(const std::string& what, const std::string& format) {
        std::vector<nlohmann::json> out;
        for (auto& j : trace("ad"))
            if (j["what"] == what && j["format"] == format) out.push_back(j);
        return out;
    }
    size_t count(const std::string& what, const std::string& format) {
        return ads(what, format).size();
    }
};

}  // namespace hewn::test
