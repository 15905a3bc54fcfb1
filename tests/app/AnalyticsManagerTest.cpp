/*
 * Follows events from SendEvent through the manager's queue to the recording platforms. An event
 * leaves only after Init and the player's consent, one per Tick, and gets the session id on its
 * way. Progression calls skip the queue and the consent, and ad impressions enter the queue one
 * Tick late. Tests therefore give consent before TickAll, which loops until the queue is empty and
 * would not end while events are held back.
 */
#include "AppFixture.h"

using namespace pg;
using pg::analytics::Params;
using pgtest::AppFixture;

namespace {

class AnalyticsManagerTest : public AppFixture {
protected:
    // Launch comes first because it creates app_. The fixed session id lets the tests compare
    // whole parameter sets.
    void SetUp() override {
        Launch();
        app_->UniqueSessionId.Set("sid-1");
    }
};

// Keeps copies of the arguments, so they can be checked after the calls that passed them have
// returned.
struct RecordedProgression : analytics::ProgressionAnalytics {
    std::vector<std::pair<std::string, Params>> Starts;
    std::vector<std::tuple<std::string, std::int32_t, Params>> Completes;
    void ProgressionStart(std::string_view p, const Params& f) override { Starts.emplace_back(p, f); }
    void ProgressionComplete(std::string_view p, std::int32_t s, const Params& f) override { Completes.emplace_back(p, s, f); }
};

} // namespace

TEST_F(AnalyticsManagerTest, EventsWaitForConsentThenLeaveOnePerTickInOrder) {
    pgtest::RecordingPlatform second;
    analytics_->AddPlatform(second);
    analytics_->SendEvent("a");
    analytics_->SendEvent("b", Params{{"x", 1}});
    analytics_->SendEvent("c");
    // Ticks without consent neither send nor drop: all three events are still there, in order,
    // when consent comes.
    for (int i = 0; i < 3; ++i) analytics_->Tick();
    EXPECT_TRUE(platform_.Events.empty());
    EXPECT_FALSE(analytics_->Inited());

    Consent();
    // One Tick both starts the platforms and sends the first event to each of them.
    analytics_->Tick();
    EXPECT_TRUE(analytics_->Inited() && platform_.Started && second.Started);
    EXPECT_EQ(platform_.Names(), std::vector<std::string>{"a"});
    EXPECT_EQ(second.Names(), std::vector<std::string>{"a"});
    analytics_->Tick();
    analytics_->Tick();
    // One Tick more than there are events, to show that an empty queue sends nothing.
    analytics_->Tick();
    EXPECT_EQ(platform_.Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(platform_.Events[1].Params, (Params{{"x", 1}, {"session_id", "sid-1"}}));
}

TEST_F(AnalyticsManagerTest, NothingLeavesBeforeInit) {
    // Replaces the manager from SetUp with one that hasn't been initialised. Consent alone must
    // not let the event out, and the event has to wait in the queue until Init.
    analytics_ = std::make_unique<AnalyticsManager>(*store_, *app_, remote_);
    analytics_->AddPlatform(platform_);
    Consent();
    analytics_->SendEvent("a");
    analytics_->Tick();
    EXPECT_TRUE(platform_.Events.empty());
    analytics_->Init();
    analytics_->Tick();
    EXPECT_EQ(platform_.Names(), std::vector<std::string>{"a"});
}

TEST_F(AnalyticsManagerTest, SessionIdIsStampedOnEveryEvent) {
    Consent();
    analytics_->SendEvent("plain");
    // A session id given by the caller is overwritten with the current one, while the other
    // parameters are kept.
    analytics_->SendEvent("given", Params{{"session_id", "stale"}, {"k", "v"}});
    TickAll();
    EXPECT_EQ(platform_.Events[0].Params, (Params{{"session_id", "sid-1"}}));
    EXPECT_EQ(platform_.Events[1].Params, (Params{{"session_id", "sid-1"}, {"k", "v"}}));
    EXPECT_EQ(analytics_->GetDefaultParameters(), (Params{{"session_id", "sid-1"}}));
}

TEST_F(AnalyticsManagerTest, PictureStartAndEndAlsoGoToProgressionWithTheTimeAsScore) {
    RecordedProgression progression;
    analytics_->SetProgression(&progression);
    analytics_->SendEvent("app_game_started", Params{{"picture_id", "p1"}});
    // The score is taken from time_second, 125, and not from time, 2. The manager then removes
    // time_second from the parameters, both for progression and for the queued event, and leaves
    // time in place.
    analytics_->SendEvent("app_game_ended", Params{{"picture_id", "p1"}, {"time", 2}, {"time_second", 125}});
    // Straight to the progression service, before consent.
    ASSERT_EQ(progression.Starts.size(), 1u);
    EXPECT_EQ(progression.Starts[0].first, "random");
    ASSERT_EQ(progression.Completes.size(), 1u);
    EXPECT_EQ(std::get<1>(progression.Completes[0]), 125);
    EXPECT_FALSE(std::get<2>(progression.Completes[0]).contains("time_second"));

    Consent();
    TickAll();
    ASSERT_EQ(platform_.Events.size(), 2u);
    EXPECT_FALSE(platform_.Events[1].Params.contains("time_second"));
    EXPECT_EQ(platform_.Events[1].Params.at("time"), analytics::Value(2));
}

TEST_F(AnalyticsManagerTest, SendEventOnceUsesItsMarkPerInstallation) {
    Consent();
    analytics_->SendEventOnce("app_game_started_first", "first_level_started");
    analytics_->SendEventOnce("app_game_started_first", "first_level_started");
    // The mark for this event ends up under its own name, as the check of "solo" in the store
    // shows.
    analytics_->SendEventOnce("solo", Params{{"k", 1}}, "");
    TickAll();
    // The marks live in store_, which survives the restart, so the new manager queues nothing for
    // "solo".
    Launch();
    analytics_->SendEventOnce("solo", "");
    TickAll();
    EXPECT_EQ(platform_.Names(), (std::vector<std::string>{"app_game_started_first", "solo"}));
    EXPECT_EQ(store_->GetInt("first_level_started"), 1);
    EXPECT_EQ(store_->GetInt("solo"), 1);
}

TEST_F(AnalyticsManagerTest, AFailingPlatformDropsThatEventOnlyForTheRest) {
    pgtest::RecordingPlatform failing, after;
    analytics_ = std::make_unique<AnalyticsManager>(*store_, *app_, remote_);
    // The order of adding matters: the failing platform is called first, so its exception keeps
    // "lost" from reaching the one behind it.
    analytics_->AddPlatform(failing);
    analytics_->AddPlatform(after);
    analytics_->Init();
    Consent();
    analytics_->SendEvent("lost");
    analytics_->SendEvent("kept");
    failing.Throw = true;
    // The exception must not escape from Tick. The event has already left the queue and isn't
    // tried again, so the next Tick goes on with "kept".
    analytics_->Tick();
    failing.Throw = false;
    analytics_->Tick();
    EXPECT_EQ(after.Names(), std::vector<std::string>{"kept"});
}

TEST_F(AnalyticsManagerTest, AbTestIsReportedOnlyWhenItChanges) {
    Consent();
    struct Case {
        const char* Name;
        const char* Group;
        bool Sent;
    } cases[] = {{"", "", false}, {"colours", "b", true}, {"colours", "c", false}, {"", "", false}, {"sizes", "a", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        config_.RemoteConfigDefaultValues[RemoteConfigs::ab_test_name] = c.Name;
        config_.RemoteConfigDefaultValues[RemoteConfigs::ab_test_group_name] = c.Group;
        // Makes the remote configuration take up the values just changed in config_; without it
        // the manager would compare the old ones.
        remote_.HandDefaults();
        platform_.Events.clear();
        analytics_->SendAppAbTestIfChanged();
        TickAll();
        EXPECT_EQ(!platform_.Events.empty(), c.Sent);
        if (c.Sent) {
            EXPECT_EQ(platform_.Events[0].Name, "app_ab_test");
            EXPECT_EQ(platform_.Events[0].Params.at("testName"), analytics::Value(std::string(c.Name)));
            EXPECT_EQ(app_->AbTestGroupName.Value(), c.Group);
        }
        EXPECT_EQ(app_->AbTestName.Value(), c.Name);
    }
}

TEST_F(AnalyticsManagerTest, AdImpressionsLeaveOnTheNextFrameByType) {
    Consent();
    // Starts the platforms first, so the later Ticks deal with the impressions alone.
    analytics_->Tick();
    for (const char* type : {"banner", "inter", "rewarded", "other"}) {
        AdImpression impression;
        impression.AdType = type;
        impression.Revenue = 0.5;
        analytics_->SendAdImpression(impression, "p7");
    }
    EXPECT_EQ(analytics_->QueuedCount(), 0u);
    // The impressions aren't queued yet, so TickAll on its own would return at once. This Tick
    // moves them on, and TickAll sends what remains.
    analytics_->Tick();
    TickAll();
    // Four impressions give three events: a type that isn't recognised, here "other", is left out.
    EXPECT_EQ(platform_.Names(), (std::vector<std::string>{"ads_banner_impression", "ads_interstitial_impression",
                                                            "ads_rewarded_impression"}));
    EXPECT_EQ(platform_.Events[0].Params.at("picture_id"), analytics::Value(std::string("p7")));
    EXPECT_EQ(platform_.Events[0].Params.at("revenue"), analytics::Value(0.5));
}
