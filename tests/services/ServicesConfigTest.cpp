// The configuration files: strict reading, errors that name the file and the field.
#include <gtest/gtest.h>

#include "ServicesWorld.h"
#include "platform/content/Resources.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/ServicesConfig.h"

using namespace hewn;

namespace {

// Turns the outcome into text: the message of a LoadError, or an empty string when the file is
// accepted. Other exceptions are not caught and fail the test.
std::string errorOf(const std::string& text) {
    try {
        parseAdsConfig("config/ads.json", text);
    } catch (const LoadError& e) {
        return e.what();
    }
    return "";
}

// Makes a file that differs from the good one in a single field, so the error can be put down to
// that field. The value is JSON text: "-1" becomes a number, while a string needs quotes of its
// own, as in "\"30\"". An empty value removes the field.
std::string with(const std::string& field, const std::string& value) {
    nlohmann::json doc = nlohmann::json::parse(test::kTestAdsConfig);
    if (value.empty())
        doc.erase(field);
    else
        doc[field] = nlohmann::json::parse(value);
    return doc.dump();
}

TEST(ServicesConfig, AdsFileProblemsNameTheField) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {with("maxTimer", ""), "config/ads.json: field 'maxTimer': missing"},
        {with("maxTimer", "\"30\""), "config/ads.json: field 'maxTimer': expected a number"},
        {with("maxTimer", "-1"), "config/ads.json: field 'maxTimer': expected a number from 0"},
        {with("rewardedIndex", "1.5"), "config/ads.json: field 'rewardedIndex': expected a whole"},
        // Ids in another network's format are refused: the stand-in has ids of its own.
        {with("testDeviceId", "\"0123456789ABCDEF0123456789ABCDEF\""),
         "config/ads.json: field 'testDeviceId': expected a device id hewn-local/device/<number>"},
        {with("testDeviceId", "\"hewn-local/device/\""), "config/ads.json: field 'testDeviceId'"},
        {with("interstitialId_android", "\"interstitial-1\""),
         "config/ads.json: field 'interstitialId_android': expected an ad unit id "
         "hewn-local/interstitial/<number>"},
        {with("bannerId_ios", "\"hewn-local/rewarded/1\""),
         "config/ads.json: field 'bannerId_ios'"},
        {with("maxTimmer", "30"), "config/ads.json: field 'maxTimmer': unknown member"},
        {"[1, 2]", "config/ads.json: expected a JSON object"},
        {"{", "config/ads.json: not valid JSON"},
    };
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // and the expected texts may be cut short. An accepted file gives an empty message, which does
    // not match and so fails.
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.text).rfind(c.error, 0), 0u) << errorOf(c.text);
}

TEST(ServicesConfig, TheShippedFilesAreGood) {
    Resources res(test::sourceAssets(), ComponentRegistry{});
    AdsConfig ads = loadAdsConfig(res);
    EXPECT_GT(ads.maxTimer, 0);
    EXPECT_FALSE(ads.bannerId_android.empty());
    ServicesConfig svc = loadServicesConfig(res);
    EXPECT_GT(svc.adNetwork.loadSeconds, 0);
    // Most fields are missing here, yet one problem is reported: checking stops at the first.
    EXPECT_TRUE(checkServicesDataFile("config/ads", R"({"timer": 0})").size() == 1);
    // A path that is not one of the services' files brings no complaint, whatever its content.
    EXPECT_TRUE(checkServicesDataFile("levels/Level01", "{}").empty());
}

TEST(ServicesConfig, ABadStandInFileIsReportedAndTheDefaultsServe) {
    test::TempDir dir;
    // The loadSeconds entry is the one at fault; the neighbouring values are well formed. The file
    // goes straight under the folder because that folder itself serves as the assets root here.
    dir.write("config/services.json",
              R"({"adNetwork": {"initSeconds": 0.5, "loadSeconds": "fast", "showSeconds": 5,
                  "failingUnits": []}, "consent": "DENIED"})");
    auto engine = test::makeEngine(nullptr, dir.path);
    addServices(*engine, {.window = false, .consent = AuthorizationTrackingStatus::AUTHORIZED});
    EXPECT_TRUE(engine->log().contains(
        "config/services.json: field 'adNetwork.loadSeconds': expected a number"));
    ASSERT_NE(engine->system<AdNetwork>(), nullptr);
    // Compared with a default-constructed AdNetworkSettings, so the test still holds if the
    // default changes.
    EXPECT_EQ(engine->system<AdNetwork>()->settings().loadSeconds, AdNetworkSettings{}.loadSeconds);
    EXPECT_NE(engine->system<AnalyticsRecorder>(), nullptr);
    EXPECT_NE(engine->system<SocialPlatform>(), nullptr);
    // The options asked for AUTHORIZED and the file says DENIED, so this shows that the file's
    // answer did not win.
    EXPECT_EQ(engine->system<TrackingConsent>()->trackingAuthorizationStatus(),
              AuthorizationTrackingStatus::AUTHORIZED);
}

}  // namespace
