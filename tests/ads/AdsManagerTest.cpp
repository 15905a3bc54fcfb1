/*
 * Drives an AdsManager against a scripted ad service and reads the service's counters and call
 * lists to see what the manager asked of it. A test usually sets its conditions first (remote
 * values, fill flags, ad-free time), calls Create, then moves time on with Frames or Seconds and
 * plays the network's part through calls such as CloseInterstitial or GrantReward. With consent
 * given, the first loads happen inside Create, so a flag meant for them has to be set before it.
 * Reported events end up in two recorders, direct_ and manager_, and the second is read after a
 * Pump.
 */
#include "AdsFixture.h"

#include "base/Log.h"

#include <thread>

using namespace pg;
using namespace pgtest;

namespace {

// Adds nothing to the fixture and only gives the tests their suite name. Googletest builds a new
// object for each test, so state kept in its members does not carry over to the next one.
class Ads : public AdsFixture {};

// ---- start-up -------------------------------------------------------------------------------

TEST_F(Ads, NothingLoadsOrShowsBeforeTheGameHasConsentAndTheServiceHasAnswered) {
    // Without consent the start stops halfway: the service gets its key and answers, so
    // InitializedSDK is true, while IsInited stays false. The banner request made in this state
    // must be remembered and not passed on, which is why BannerCalls is still empty after ten
    // frames.
    AdsManager& ads = Create(/*consent=*/false);
    ads.ShowBanner();
    Frames(10);
    EXPECT_EQ(service_.Key, "sdk-key");
    EXPECT_TRUE(ads.InitializedSDK());
    EXPECT_FALSE(ads.IsInited());
    EXPECT_EQ(service_.InterstitialLoads + service_.RewardedLoads, 0);
    EXPECT_TRUE(service_.BannerCalls.empty());

    // Consent arrives long after the service has answered, so it is the last condition missing.
    // The start then takes two frames: the first still leaves IsInited false, the second sets it
    // and starts one load of each kind.
    app_->GdprAccepted.Set(true);
    Frames(1);
    EXPECT_FALSE(ads.IsInited()) << "one more frame after consent";
    Frames(1);
    EXPECT_TRUE(ads.IsInited());
    EXPECT_EQ(service_.InterstitialLoads, 1);
    EXPECT_EQ(service_.RewardedLoads, 1);
    // The banner asked for before start-up is created at the bottom on white and shown.
    EXPECT_EQ(service_.BannerCalls, (std::vector<std::string>{"create bottom", "white", "show"}));
}

TEST_F(Ads, ConsentIsSharedBetweenTheGameAndTheService) {
    // GameConsent to ServiceConsent are the state before the manager starts; the last two fields
    // are what both sides must hold afterwards.
    struct Case {
        const char* Name;
        bool GameConsent;
        ads::ConsentDialogState Dialog;
        bool ServiceSet, ServiceConsent;
        bool GameAfter, ServiceAfter;
    };
    using D = ads::ConsentDialogState;
    // In the third row the game has no consent but the service has one on record, so both end up
    // true. The last two rows differ only in ServiceSet: a missing answer and a recorded refusal
    // both leave the game without consent, and neither may be turned into a yes.
    const Case cases[] = {
        {"game consent is passed on", true, D::Applies, false, false, true, true},
        {"no dialog in the region counts as consent", false, D::DoesNotApply, false, false, true, true},
        {"the service's own consent is taken", false, D::Applies, true, true, true, true},
        {"no consent anywhere stays none", false, D::Applies, false, false, false, false},
        {"a refusal the service keeps stays a refusal", false, D::Applies, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The manager of the previous row goes first, so that it is no longer there to react while
        // the consent and the service fields are rewritten for the next row.
        ads_.reset();
        app_->GdprAccepted.Set(c.GameConsent);
        service_.Config.ConsentDialog = c.Dialog;
        service_.ConsentSet = c.ServiceSet;
        service_.Consent = c.ServiceConsent;
        // Passing false must not take away the consent set above: the first row depends on its
        // true still being there when the manager starts.
        Create(/*consent=*/false);
        EXPECT_EQ(app_->GdprAccepted.Value(), c.GameAfter);
        EXPECT_EQ(service_.Consent, c.ServiceAfter);
        // The service has answered by now in each row, so consent alone decides whether the start
        // completes.
        EXPECT_EQ(ads_->IsInited(), c.GameAfter);
    }
}

// ---- interstitials --------------------------------------------------------------------------

TEST_F(Ads, InterstitialsWaitForTheConfiguredCompletedPictures) {
    // Set before Create so that the manager starts with a minimum of three pictures; the two
    // completed below are too few for either placement.
    SetRemote(RemoteConfigs::min_images_count_for_inter, "3");
    AdsManager& ads = Create();
    Complete(2);
    int closed = 0;
    for (auto p : {InterstitialPlacement::game_screen_shown_main, InterstitialPlacement::win_screen_shown})
        ads.ShowInterIfAvailable(p, [&] { ++closed; });
    EXPECT_EQ(closed, 2) << "every close callback runs at once";
    EXPECT_TRUE(service_.Shown.empty());
    EXPECT_FALSE(ads.IsInterstitialReadyToShow(InterstitialPlacement::win_screen_shown));

    // Reaching the minimum is enough by itself. The ad was loaded at start-up, and the refused
    // requests started no pause that would hold this one back.
    Complete(3);
    EXPECT_TRUE(ads.IsInterstitialReadyToShow(InterstitialPlacement::win_screen_shown));
    ads.ShowInterIfAvailable(InterstitialPlacement::win_screen_shown, [&] { ++closed; });
    EXPECT_EQ(service_.Shown, (std::vector<std::string>{"inter:win_screen_shown"}));
    EXPECT_TRUE(ads.IsRewardOrInter());
    EXPECT_EQ(closed, 2) << "the callback waits for the ad to close";
    service_.CloseInterstitial();
    EXPECT_EQ(closed, 3);
    EXPECT_FALSE(ads.IsRewardOrInter());
    // One load from the start-up plus one after the close makes two.
    EXPECT_EQ(service_.InterstitialLoads, 2) << "the next ad is loaded after a close";
}

TEST_F(Ads, OnlyTheFirstOfTwoInterstitialsWithinThePauseShows) {
    AdsManager& ads = Create();
    Complete(1);
    int closed = 0;
    ads.ShowInterIfAvailable(InterstitialPlacement::game_screen_left, [&] { ++closed; });
    service_.CloseInterstitial();
    // The common pause is 60 seconds by default, so one second is missing here. No time passes
    // between showing and closing the first ad, so this test does not settle which of the two the
    // pause counts from.
    Seconds(59);
    // A different placement from the first, so it is the common pause that refuses it. The refusal
    // still runs the callback at once: one close plus one refusal gives closed == 2.
    ads.ShowInterIfAvailable(InterstitialPlacement::game_screen_shown_main, [&] { ++closed; });
    EXPECT_EQ(service_.Shown.size(), 1u);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(ads.IsRewardOrInter());
    // 59 + 2 = 61 seconds, just past the pause.
    Seconds(2);
    ads.ShowInterIfAvailable(InterstitialPlacement::game_screen_shown_main, [&] { ++closed; });
    EXPECT_EQ(service_.Shown.size(), 2u);
}

TEST_F(Ads, ACustomDelayPacesOnlyItsOwnPlacement) {
    AdsManager& ads = Create();
    Complete(1);
    ads.SetCustomDelay("number_finished", 10);
    // No close callback is given, and the close on the next line has to cope with that.
    ads.ShowInterIfAvailable(InterstitialPlacement::number_finished, {});
    service_.CloseInterstitial();
    // Eleven seconds are past the placement's own 10 but short of the common 60 that
    // settings_closed still follows. The 50 added further down make 61, which frees that one too.
    Seconds(11);
    EXPECT_TRUE(ads.IsInterstitialReadyToShow(InterstitialPlacement::number_finished));
    EXPECT_FALSE(ads.IsInterstitialReadyToShow(InterstitialPlacement::settings_closed));
    Seconds(50);
    EXPECT_TRUE(ads.IsInterstitialReadyToShow(InterstitialPlacement::settings_closed));
}

TEST_F(Ads, AFailedDisplayKeepsThePauseSoTheNextRequestCanShowAtOnce) {
    AdsManager& ads = Create();
    Complete(1);
    int closed = 0;
    ads.ShowInterIfAvailable(InterstitialPlacement::game_screen_left, [&] { ++closed; });
    // To the caller a failed display looks like a close: the callback runs, the manager is no
    // longer busy, and a replacement is loaded.
    service_.FailInterstitialDisplay();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads.IsRewardOrInter());
    EXPECT_EQ(service_.InterstitialLoads, 2);
    // The clock has not moved since the failed attempt, so a pause started by it would refuse this
    // request. Shown counts attempts, the failed one included, hence two entries.
    ads.ShowInterIfAvailable(InterstitialPlacement::game_screen_left, [&] { ++closed; });
    EXPECT_EQ(service_.Shown.size(), 2u);
}

TEST_F(Ads, TheCommonPauseFollowsRemoteConfiguration) {
    AdsManager& ads = Create();
    EXPECT_EQ(ads.Interstitials().InterstitialDelay, 60);
    // The manager is already running with 60, so the new value has to reach it through the update
    // event raised next.
    SetRemote(RemoteConfigs::inter_time_delay, "15");
    remote_.RemoteConfigUpdated.Raise();
    EXPECT_EQ(ads.Interstitials().InterstitialDelay, 15);
}

TEST_F(Ads, AnAdFreePlayerSeesNoInterstitialAndNoneIsLoaded) {
    // Must come before Create, where the first interstitial would otherwise be loaded.
    adFree_->SetUntil(clock_.Now().AddDays(1));
    AdsManager& ads = Create();
    Complete(5);
    int closed = 0;
    ads.ShowInterIfAvailable(InterstitialPlacement::game_screen_left, [&] { ++closed; });
    // The caller continues from the callback, so it has to run even though no ad can be shown.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(service_.InterstitialLoads, 0);
    EXPECT_EQ(service_.RewardedLoads, 1) << "rewarded videos stay available";
}

TEST_F(Ads, TheShellAsksForInterstitialsByPlacementName) {
    AdsManager& ads = Create();
    Complete(1);
    // An unknown name is answered with false and leaves no trace in Shown, which holds a single
    // entry at the end.
    EXPECT_FALSE(ads.ShowInterstitialIfReady("no_such_placement"));
    EXPECT_TRUE(ads.ShowInterstitialIfReady("settings_closed"));
    EXPECT_TRUE(ads.IsRewardOrInter());
    EXPECT_FALSE(ads.ShowInterstitialIfReady("settings_closed")) << "none loaded while one is on screen";
    EXPECT_EQ(service_.Shown, (std::vector<std::string>{"inter:settings_closed"}));
}

TEST_F(Ads, TheRemoveAdsEntryIsOfferedOnlineUntilThePlayerIsAdFreeForGood) {
    AdsManager& ads = Create();
    int changes = 0;
    ScopedConnection c = ads.AdFreeChanged.Add([&] { ++changes; });
    EXPECT_TRUE(ads.RemoveAdsAvailable());
    online_ = false;
    EXPECT_FALSE(ads.RemoveAdsAvailable());
    online_ = true;
    adFree_->SetUntil(clock_.Now().AddDays(1));
    EXPECT_TRUE(ads.AdFree());
    EXPECT_TRUE(ads.RemoveAdsAvailable()) << "a day off still offers more";
    adFree_->SetForever();
    EXPECT_FALSE(ads.RemoveAdsAvailable());
    // One change from SetUntil and one from SetForever; going offline and back online raises none.
    EXPECT_EQ(changes, 2);
}

// ---- load retries ---------------------------------------------------------------------------

TEST_F(Ads, FailedLoadsRetryAfterGrowingPausesUpToAMinuteAndAHalf) {
    // Both flags go before Create so that the very first loads already fail and start the pauses.
    service_.FillInterstitial = false;
    service_.FillRewarded = false;
    AdsManager& ads = Create();
    EXPECT_EQ(service_.InterstitialLoads, 1);
    // Loads again after 2, 4, 8, 16, 32, 64, 64 seconds.
    for (double pause : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0}) {
        // With one load done, 1.5 seconds must change nothing and the next half second must bring
        // the second load. The pause doubles up to 64 and then stays there.
        int before = service_.InterstitialLoads;
        Seconds(pause - 0.5);
        EXPECT_EQ(service_.InterstitialLoads, before) << "not before " << pause << " s";
        Seconds(0.5);
        EXPECT_EQ(service_.InterstitialLoads, before + 1) << "after " << pause << " s";
        EXPECT_EQ(service_.RewardedLoads, service_.InterstitialLoads);
    }
    // The failed first load and the seven failed retries make eight.
    EXPECT_EQ(ads.Interstitials().RetryAttempt(), 8);
    service_.FillInterstitial = true;
    // The pause still running is again 64 seconds; the load at its end succeeds and resets the
    // count.
    Seconds(64);
    EXPECT_EQ(ads.Interstitials().RetryAttempt(), 0) << "a success starts the pauses over";
}

// ---- rewarded videos ------------------------------------------------------------------------

TEST_F(Ads, ARewardedVideoGrantsItsRewardThenCloses) {
    AdsManager& ads = Create();
    // Both callbacks write to one list, so it proves their order as well as their number.
    std::vector<std::string> order;
    ads.ShowReward(RewardedPlacement::game_tools, [&] { order.push_back("reward"); }, [&] { order.push_back("close"); });
    EXPECT_EQ(service_.Shown, (std::vector<std::string>{"rewarded:game_tools"}));
    EXPECT_TRUE(ads.IsRewardOrInter()) << "a video on screen holds off a new session";
    service_.GrantReward();
    // The reward comes while the video is still on screen, so only the close may end the busy
    // state.
    EXPECT_TRUE(ads.IsRewardOrInter());
    service_.CloseRewarded();
    EXPECT_FALSE(ads.IsRewardOrInter());
    EXPECT_EQ(order, (std::vector<std::string>{"reward", "close"}));
    EXPECT_EQ(service_.RewardedLoads, 2);

    // None loaded: only the close callback, at once.
    service_.FillRewarded = false;
    // Turning off the fill only affects later loads. The video loaded after the close above is
    // still waiting and has to be taken away as well.
    service_.RewardedLoaded = false;
    order.clear();
    ads.ShowReward(RewardedPlacement::game_tools, [&] { order.push_back("reward"); }, [&] { order.push_back("close"); });
    EXPECT_EQ(order, (std::vector<std::string>{"close"}));
    EXPECT_FALSE(ads.IsRewardOrInter());
}

// The close settles the outcome: a reward reported after it must no longer reach the caller's
// callback.
TEST_F(Ads, AClosedVideoWithoutARewardGrantsNothing) {
    AdsManager& ads = Create();
    int rewards = 0, closes = 0;
    ads.ShowReward(RewardedPlacement::game_tools, [&] { ++rewards; }, [&] { ++closes; });
    service_.CloseRewarded();
    service_.GrantReward(); // late reward of the closed video
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closes, 1);
}

TEST_F(Ads, TheScreensRewardedFormCallsExactlyOneOfItsCallbacks) {
    AdsManager& ads = Create();
    std::vector<std::string> calls;
    auto reward = [&] { calls.push_back("reward"); };
    auto fail = [&] { calls.push_back("fail"); };
    // With a name as first argument the last callback means failure, not close. A rewarded video
    // therefore ends with reward alone, a video closed early with fail, and an unknown name with
    // fail at once.
    ads.ShowReward(std::string_view("game_tools"), reward, fail);
    service_.GrantReward();
    service_.CloseRewarded();
    ads.ShowReward(std::string_view("game_tools"), reward, fail);
    service_.CloseRewarded(); // closed early
    ads.ShowReward(std::string_view("no_such_placement"), reward, fail);
    EXPECT_EQ(calls, (std::vector<std::string>{"reward", "fail", "fail"}));
    // The unknown name requested last does not replace the remembered placement.
    EXPECT_EQ(ads.LastRewardedPlacement(), RewardedPlacement::game_tools);
}

// ---- banner ---------------------------------------------------------------------------------

TEST_F(Ads, TheBannerFollowsTheWantedStateAndGoesForGoodWhenThePlayerBecomesAdFree) {
    AdsManager& ads = Create();
    ads.ShowBanner();
    ads.ShowBanner();
    ads.HideBanner();
    ads.ShowBanner();
    // The first hide comes from the start-up, when nobody had asked for the banner yet. Of the
    // four calls above, the second ShowBanner changes nothing, so only show, hide and show follow.
    EXPECT_EQ(service_.BannerCalls, (std::vector<std::string>{"create bottom", "white", "hide", "show", "hide", "show"}));
    EXPECT_EQ(ads.GetBannerSize(), 50);

    // Cleared so that the list holds only what becoming ad-free causes: one destroy, with the
    // later ShowBanner ignored.
    service_.BannerCalls.clear();
    adFree_->SetForever();
    ads.ShowBanner();
    EXPECT_EQ(service_.BannerCalls, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(ads.GetBannerSize(), 0);
}

TEST_F(Ads, AnAdFreePlayerGetsNoBannerInThisRun) {
    adFree_->SetUntil(clock_.Now().AddSeconds(30));
    AdsManager& ads = Create();
    ads.ShowBanner();
    Seconds(60); // the ad-free time has run out, but the banner stays uncreated until the next run
    ads.ShowBanner();
    EXPECT_TRUE(service_.BannerCalls.empty());
    EXPECT_FALSE(ads.BannerService().Initialized());
}

// ---- revenue --------------------------------------------------------------------------------

TEST_F(Ads, RevenueFromAnyThreadIsReportedOnTheMainThreadAndCountedToTheThreshold) {
    SetRemote(RemoteConfigs::ads_impression_revenue_event_enable, "1");
    AdsManager& ads = Create();
    LogCapture log;
    auto pay = [&](double revenue) {
        ads::AdInfo info = service_.Info("inter-unit", "INTER");
        info.Revenue = revenue;
        // Joining at once means the event has been fully raised on the other thread before the
        // test goes on, so the checks do not depend on thread timing.
        std::thread([&] { service_.Interstitial.RevenuePaid.Raise("inter-unit", info); }).join();
    };
    pay(0.03);
    EXPECT_EQ(direct_.Count("ad_impression"), 0) << "handled on the main thread only";
    Frames(1);
    ASSERT_EQ(direct_.Count("ad_impression"), 1);
    // A reference into the recorded events; it is used up before the next pay adds entries, which
    // could move them.
    const auto& impression = direct_.Events.back().Params;
    EXPECT_EQ(impression.at("ad_platform"), analytics::Value(std::string("TestMediation")));
    EXPECT_EQ(impression.at("ad_source"), analytics::Value(std::string("TestNetwork")));
    EXPECT_EQ(impression.at("ad_unit_name"), analytics::Value(std::string("inter-unit")));
    EXPECT_EQ(impression.at("value"), analytics::Value(0.03));
    EXPECT_EQ(impression.at("currency"), analytics::Value(std::string("USD")));
    ASSERT_FALSE(direct_.Standard.empty());
    EXPECT_EQ(direct_.Standard.back().Name, "ad_impression");
    EXPECT_EQ(direct_.Standard.back().Params.at("adType"), analytics::Value(std::string("inter")));
    EXPECT_TRUE(log.Contains("[REVENUE] Get amount 0.030000. Full sum: 0.030000"));

    // Counting the -1 would bring the sum to -0.945 and the threshold would never be reached. Left
    // out, 0.03 + 0.025 = 0.055 passes 0.05 and raises the event once.
    pay(-1); // unknown revenue is reported but not counted
    pay(0.025);
    Frames(1);
    EXPECT_EQ(direct_.Count("ad_impression"), 3);
    Pump();
    ASSERT_EQ(manager_.Count("ads_revenue_threshold"), 1);
    for (const auto& e : manager_.Events)
        if (e.Name == "ads_revenue_threshold") {
            EXPECT_NEAR(std::get<double>(e.Params.at("value")), 0.055, 1e-6);
            EXPECT_NEAR(std::get<double>(e.Params.at("threshold")), 0.05, 1e-6);
        }
    // The sum returns to zero and does not keep the 0.005 above the threshold.
    EXPECT_EQ(ads.RevenueSum(), 0) << "the sum starts again after the threshold event";
    EXPECT_EQ(manager_.Count("ads_interstitial_impression"), 3);
}

TEST_F(Ads, ImpressionEventsNameMissingTextsNullAndCarryThePicture) {
    AdsManager& ads = Create();
    ads::AdInfo info; // nothing known but the revenue
    info.Revenue = 0.5;
    service_.Banner.RevenuePaid.Raise("banner-unit", info);
    Frames(1);
    Pump();
    ASSERT_EQ(manager_.Count("ads_banner_impression"), 1);
    for (const auto& e : manager_.Events)
        if (e.Name == "ads_banner_impression") {
            for (const char* field : {"adunit_id", "network_name", "network_placement_id", "placement", "creative",
                                      "precision"})
                EXPECT_EQ(e.Params.at(field), analytics::Value(std::string("null"))) << field;
            // The ad info above carries neither the country nor the picture, so the manager has to
            // take both from elsewhere.
            EXPECT_EQ(e.Params.at("country"), analytics::Value(std::string("DE")));
            EXPECT_EQ(e.Params.at("picture_id"), analytics::Value(std::string("pic-7")));
        }
    EXPECT_EQ(ads.RevenueSum(), 0) << "revenue counting is off by default";
}

// ---- lifecycle reporting --------------------------------------------------------------------

TEST_F(Ads, EveryLifecycleStepIsReportedWithItsFormat) {
    service_.FailCode = -1009;
    AdsManager& ads = Create();
    Complete(1);
    // Drops the reports of the start-up loads, so that the lists begin with the first show.
    direct_.AdEvents.clear();
    direct_.Standard.clear();

    ads.ShowInterIfAvailable(InterstitialPlacement::settings_closed, {});
    service_.Interstitial.Clicked.Raise("inter-unit", service_.Info("inter-unit", "INTER"));
    service_.CloseInterstitial(); // loads again
    ads.ShowReward(RewardedPlacement::remove_ads_popup, {}, {});
    service_.GrantReward();
    // Has to precede the close, because the close itself starts the next load.
    service_.FillRewarded = false;
    service_.CloseRewarded(); // the next load fails

    using A = analytics::AdAction;
    using T = analytics::AdEventType;
    std::vector<std::pair<A, T>> got;
    for (const auto& e : direct_.AdEvents) got.emplace_back(e.Action, e.Type);
    // A close has no entry of its own; it shows only through the load that follows. The load that
    // fails after the rewarded video is reported as FailedShow.
    std::vector<std::pair<A, T>> want{{A::Show, T::Interstitial},         {A::Clicked, T::Interstitial},
                                      {A::Loaded, T::Interstitial},       {A::Show, T::RewardedVideo},
                                      {A::RewardReceived, T::RewardedVideo}, {A::FailedShow, T::RewardedVideo}};
    EXPECT_EQ(got, want);

    const auto& shown = direct_.AdEvents[0];
    EXPECT_EQ(shown.SdkName, "TestNetwork");
    // This is the network's own placement; the game's placement name travels in Fields.
    EXPECT_EQ(shown.Placement, "net-inter-unit");
    EXPECT_EQ(shown.Fields.at("placement"), analytics::Value(std::string("settings_closed")));
    EXPECT_EQ(shown.Fields.at("waterfallName"), analytics::Value(std::string("null")));
    EXPECT_EQ(shown.Fields.at("adUnitIdentifier"), analytics::Value(std::string("inter-unit")));
    // A failed load carries the last rewarded info and the reason from the error code.
    const auto& failed = direct_.AdEvents.back();
    EXPECT_TRUE(failed.Failed);
    EXPECT_EQ(failed.Reason, analytics::NoAdReason::Offline);
    EXPECT_EQ(failed.Fields.at("placement"), analytics::Value(std::string("remove_ads_popup")));
    EXPECT_EQ(failed.Fields.at("errorMessage"), analytics::Value(std::string("no fill")));

    std::vector<std::string> standard;
    for (const auto& s : direct_.Standard) standard.push_back(s.Name + ":" + analytics::ToText(s.Params.at("adType")));
    // Only the click and the reward become standard events here; shows, loads and the failure do
    // not.
    EXPECT_EQ(standard, (std::vector<std::string>{"ad_click:inter", "ad_rewarded:rewarded"}));
}

TEST(AdsReasons, ErrorCodesMapToNoAdReasons) {
    using R = analytics::NoAdReason;
    // Codes are matched one by one, not by range: -1009 is Offline while -1000 and -1001 are
    // InvalidRequest, and -5001 is NoFill while -5601 is InternalError. 0 and 500 have no reason
    // of their own and fall to Unspecified.
    const std::pair<int, R> cases[] = {{204, R::NoFill},         {-5001, R::NoFill},        {-1009, R::Offline},
                                       {-1000, R::InvalidRequest}, {-1001, R::InvalidRequest}, {-23, R::InternalError},
                                       {-5601, R::InternalError}, {-5602, R::InternalError}, {0, R::Unspecified},
                                       {500, R::Unspecified}};
    for (auto [code, reason] : cases) EXPECT_EQ(AdsAnalytics::ReasonFor(code), reason) << code;
}

} // namespace
