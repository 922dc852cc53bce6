// The analytics controller: service start-up, progression events and the consent answer.
#include <gtest/gtest.h>

#include <fstream>

#include "ServicesWorld.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::ServicesWorld;

namespace {

// Leaves the scene unloaded so that a test can prepare preferences or SDK state before the
// controllers exist. The ad network is left out, so w.network() must not be called here. The two
// pointers belong to the engine and last as long as it does.
struct Analytics : ::testing::Test {
    ServicesWorld w;
    AnalyticsRecorder* ga = nullptr;
    SocialPlatform* social = nullptr;
    void SetUp() override {
        w.make(false);
        ga = w.engine->system<AnalyticsRecorder>();
        social = w.engine->system<SocialPlatform>();
    }
    // Reads the file afresh on each call. A file that does not exist yields an empty list, which
    // is why a test can use this to show that nothing was written. Nothing is flushed here, so
    // events must reach the file as they are recorded.
    std::vector<std::string> fileLines() {
        std::ifstream in(w.dir.path / "data" / AnalyticsRecorder::kLogFileName);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(Analytics, EventsBeforeInitialiseAreDropped) {
    w.load();  // created; the scene start (and initialise) comes with the first frame
    analytics& a = *analytics::instance;
    EXPECT_FALSE(a.tracking);
    a.levelStarted(1);
    a.levelFailed(1, 0.5f);
    a.levelFinished(1);
    // A dropped event must leave no mark in any of its three places: the recorder's memory, the
    // trace and the log file.
    EXPECT_TRUE(ga->events().empty());
    EXPECT_TRUE(w.trace("analytics").empty());
    EXPECT_TRUE(fileLines().empty());
}

TEST_F(Analytics, LevelEventsAreNamedWithTwoDigitsAndGoToFileAndTrace) {
    w.load();
    // The scene's start runs in this frame and initialises the services; events sent before it
    // would be dropped.
    frames(*w.engine, 1);
    analytics& a = *analytics::instance;
    EXPECT_TRUE(a.tracking);
    EXPECT_TRUE(w.engine->log().contains("initialised ======="));
    a.levelStarted(0);
    a.levelFailed(3, 0.5f);
    a.levelFinished(12);
    auto tr = w.trace("analytics");
    ASSERT_EQ(tr.size(), 3u);
    EXPECT_EQ(tr[0]["status"], "start");
    EXPECT_EQ(tr[0]["name"], "Level_00");
    EXPECT_EQ(tr[1]["status"], "fail");
    EXPECT_EQ(tr[1]["name"], "Level_03");
    // levelFailed was given 0.5, but that value is passed on neither to the trace nor, as checked
    // below, to the file.
    EXPECT_FALSE(tr[1].contains("progression"));
    EXPECT_EQ(tr[2]["status"], "complete");
    EXPECT_EQ(tr[2]["name"], "Level_12");
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    auto fail = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(fail["status"], "fail");
    EXPECT_EQ(fail["name"], "Level_03");
    EXPECT_FALSE(fail.contains("progression"));
}

// Two digits are a minimum, so 123 stays whole, and a minus sign is not counted as a digit: -3
// becomes "Level_-03".
TEST(AnalyticsNames, LevelNumbersArePaddedToTwoDigits) {
    struct Case {
        int32_t level;
        const char* name;
    } cases[] = {
        {0, "Level_00"}, {7, "Level_07"}, {12, "Level_12"}, {123, "Level_123"}, {-3, "Level_-03"}};
    for (const Case& c : cases) EXPECT_EQ(analytics::progressionName(c.level), c.name);
}

TEST_F(Analytics, FirstInitialisationSetsTheTrackingFlagFromTheStoredConsent) {
    struct Case {
        std::optional<int32_t> idfa;
        bool flag;
    } cases[] = {{std::nullopt, false}, {0, false}, {1, true}};
    for (const Case& c : cases) {
        // A new world per case, since this is about a first initialisation. The fixture's own w
        // has loaded no scene, so it has no controllers to compete for the singletons.
        ServicesWorld world;
        Engine& e = world.make(false);
        // Stored before the scene loads, because the start-up reads it. The case without a value
        // leaves the key absent, which has to count as no consent.
        if (c.idfa) e.prefs().setInt("idfa", *c.idfa);
        world.load();
        frames(e, 2);  // scene start, then the social SDK's initialisation completes
        SocialPlatform& s = *e.system<SocialPlatform>();
        EXPECT_TRUE(s.isInitialized());
        EXPECT_EQ(s.activations(), 1);
        // Comparing optionals tells "set to false" from "not set", so the flag must have been
        // passed on even when consent is missing.
        EXPECT_EQ(s.advertiserTrackingEnabled(), std::optional<bool>(c.flag));
        EXPECT_TRUE(e.system<AnalyticsRecorder>()->initialized());
    }
}

TEST_F(Analytics, AnAlreadyInitialisedSocialSdkOnlyGetsAnActivation) {
    // Initialises the SDK ahead of the controller; the frame that follows lets it complete.
    social->init({});
    frames(*w.engine, 1);
    // No consent is stored, so the first-initialisation path would set this flag to false. Finding
    // it still true below shows that the path was not taken.
    social->setAdvertiserTrackingEnabled(true);
    w.load();
    frames(*w.engine, 2);
    EXPECT_EQ(social->activations(), 1);
    EXPECT_EQ(social->advertiserTrackingEnabled(), std::optional<bool>(true));
}

TEST_F(Analytics, TheConsentAnswerIsStoredAndTheIdentifierLoggedMasked) {
    struct Case {
        int32_t status;
        const char* log;
        std::optional<int32_t> stored;
    } cases[] = {{0, "AuthorizationStatus: NOT_DETERMINED", 0},
                 {1, "AuthorizationStatus: RESTRICTED", 0},
                 {2, "AuthorizationStatus: DENIED", 0},
                 {3, "approved ====", 1},
                 {7, nullptr, std::nullopt}};
    // An approved status is needed to get an identifier that can be told apart; it is read once
    // here to compare with the log afterwards.
    w.engine->system<TrackingConsent>()->setStatus(AuthorizationTrackingStatus::AUTHORIZED);
    std::string id = w.engine->system<TrackingConsent>()->advertisingIdentifier();
    w.load();
    frames(*w.engine, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        w.engine->prefs().setInt("idfa", 5);  // marks "unchanged"
        // Cleared per case so that a message left by the previous answer cannot satisfy the
        // checks.
        w.engine->log().clearHistory();
        // The cast lets through 7, which has no named status. That answer logs no status and
        // stores nothing, yet the services are initialised again and the identifier is logged as
        // for the others.
        analytics::instance->OnAuthorizationRequestDone(
            static_cast<AuthorizationTrackingStatus>(c.status));
        if (c.log) {
            EXPECT_TRUE(w.engine->log().contains(c.log));
        } else {
            EXPECT_FALSE(w.engine->log().contains("AuthorizationStatus: "));
            EXPECT_FALSE(w.engine->log().contains("approved"));
        }
        // For the unknown status, value_or(5) expects the marker to be untouched; the named ones
        // must have overwritten it with 0 or 1.
        EXPECT_EQ(w.engine->prefs().getInt("idfa"), c.stored.value_or(5));
        EXPECT_TRUE(w.engine->log().contains("initialised ======="));  // initialised again
        auto& h = w.engine->log().history();
        ASSERT_FALSE(h.empty());
        // Just the last four characters appear after the mask: an id ending in "1a2b" gives "IDFA:
        // ****1a2b". The line must be the last one logged, and the full id must appear nowhere.
        EXPECT_EQ(h.back(), "IDFA: ****" + id.substr(id.size() - 4));
        EXPECT_FALSE(w.engine->log().contains(id));
    }
}

TEST_F(Analytics, TheConsentPromptAnswersWithTheConfiguredStatus) {
    TrackingConsent& consent = *w.engine->system<TrackingConsent>();
    consent.setStatus(AuthorizationTrackingStatus::DENIED);
    std::optional<AuthorizationTrackingStatus> answer;
    // The answer arrives in a later frame and not inside this call. The lambda holds a reference,
    // so the variable has to outlive that frame.
    consent.requestTrackingAuthorization([&](AuthorizationTrackingStatus s) { answer = s; });
    EXPECT_FALSE(answer);
    frames(*w.engine, 1);
    EXPECT_EQ(answer, AuthorizationTrackingStatus::DENIED);
    EXPECT_EQ(consent.advertisingIdentifier(), "00000000-0000-0000-0000-000000000000");
    // Names are accepted in lower case and numbers as text; a word that is neither gives no status
    // at all, not a default.
    EXPECT_EQ(parseTrackingStatus("authorized"), AuthorizationTrackingStatus::AUTHORIZED);
    EXPECT_EQ(parseTrackingStatus("2"), AuthorizationTrackingStatus::DENIED);
    EXPECT_EQ(parseTrackingStatus("yes"), std::nullopt);
}

TEST_F(Analytics, ALaterCopyDestroysItselfWithoutStartingTheServicesAgain) {
    w.load();
    frames(*w.engine, 1);
    analytics* first = analytics::instance;
    w.load("scenes/Next");
    frames(*w.engine, 2);
    EXPECT_EQ(analytics::instance, first);
    // The count stays at the single activation of the first start. A copy that ran the start-up
    // before being destroyed would raise it to 2.
    EXPECT_EQ(social->activations(), 1);
    EXPECT_EQ(w.engine->scene().findObjectsOfType<analytics>().size(), 1u);
}

}  // namespace
