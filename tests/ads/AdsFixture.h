/*
 * Builds a real AdsManager on scripted parts so that a test decides when ads load, show, close or
 * fail and how fast time passes. The constructor wires storage, remote values and analytics; a
 * test then adjusts them and calls Create, which builds the manager and ticks two frames.
 * FakeMediation raises its events inside the calls the manager makes and counts them, while
 * Frames, Seconds and Pump move time and queued work along. Two recorders tell apart what went
 * through the analytics manager and what the advertising code sent directly.
 */
#pragma once
// A small advertising world for tests: a scripted mediation service that answers loads at once
// (filled or not, as told), the app data, remote values, analytics with recording services, a
// hand-set wall clock and a scheduler the test ticks.
#include "ads/AdsManager.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace pgtest {

// Events are raised synchronously, so handlers have finished before a load or show call returns.
// The close, fail and reward methods play the service's part and use the info of the ad shown
// last, of either format, so a show has to come first.
class FakeMediation final : public pg::ads::MediationService {
public:
    bool FillInterstitial = true;
    bool FillRewarded = true;
    // Passed on with every failed load; the AdsReasons test maps 204 to NoFill and -1009 to
    // Offline.
    int FailCode = 204;
    int InterstitialLoads = 0;
    int RewardedLoads = 0;
    bool InterstitialLoaded = false;
    bool RewardedLoaded = false;
    bool ConsentSet = false;
    bool Consent = false;
    // When false, Initialize stays unanswered until the test calls AnswerInit itself.
    bool AnswerInitialize = true;
    // Handed out with SdkInitialized; the region text comes back as the country of impression
    // events.
    pg::ads::SdkConfiguration Config{pg::ads::ConsentDialogState::Applies, "DE"};
    std::vector<std::string> BannerCalls;
    std::vector<std::string> Shown; // "inter:PLACEMENT" / "rewarded:PLACEMENT"
    std::string Key;

    // Placement is left empty here and filled in by the show methods, so a load event carries
    // none.
    pg::ads::AdInfo Info(const std::string& unit, const std::string& format) const {
        pg::ads::AdInfo info;
        info.AdUnitIdentifier = unit;
        info.AdFormat = format;
        info.NetworkName = "TestNetwork";
        info.NetworkPlacement = "net-" + unit;
        info.RevenuePrecision = "exact";
        info.Revenue = 0.01;
        return info;
    }

    std::string PlatformName() const override { return "TestMediation"; }
    void SetSdkKey(std::string key) override { Key = std::move(key); }
    void Initialize() override {
        if (AnswerInitialize) AnswerInit();
    }
    void AnswerInit() {
        // Set before the event, so a listener that asks IsInitialized gets true.
        initialized_ = true;
        SdkInitialized.Raise(Config);
    }
    bool IsInitialized() const override { return initialized_; }
    bool HasUserConsent() const override { return Consent; }
    bool IsUserConsentSet() const override { return ConsentSet; }
    void SetHasUserConsent(bool consent) override {
        // Two flags keep a refusal (set, but false) apart from no answer at all (not set).
        ConsentSet = true;
        Consent = consent;
    }

    void CreateBanner(const std::string&, pg::ads::BannerPosition p) override {
        BannerCalls.push_back(p == pg::ads::BannerPosition::BottomCenter ? "create bottom" : "create top");
    }
    void SetBannerBackgroundColor(const std::string&, float r, float g, float b, float a) override {
        BannerCalls.push_back(r == 1 && g == 1 && b == 1 && a == 1 ? "white" : "coloured");
    }
    void ShowBanner(const std::string&) override { BannerCalls.push_back("show"); }
    void HideBanner(const std::string&) override { BannerCalls.push_back("hide"); }
    void DestroyBanner(const std::string&) override { BannerCalls.push_back("destroy"); }
    float GetAdaptiveBannerHeight(float) const override { return 50; }

    void LoadInterstitial(const std::string& unit) override {
        ++InterstitialLoads;
        if (FillInterstitial) {
            // Set before Loaded is raised, so a handler that asks for readiness at once gets true.
            InterstitialLoaded = true;
            Interstitial.Loaded.Raise(unit, Info(unit, "INTER"));
        } else {
            Interstitial.LoadFailed.Raise(unit, pg::ads::ErrorInfo{FailCode, "no fill"});
        }
    }
    bool IsInterstitialReady(const std::string&) const override { return InterstitialLoaded; }
    // Uses up the loaded ad before Displayed is raised, so a second show needs a new load.
    // Readiness is not checked here; that is left to the caller.
    void ShowInterstitial(const std::string& unit, const std::string& placement) override {
        Shown.push_back("inter:" + placement);
        InterstitialLoaded = false;
        showing_ = Info(unit, "INTER");
        showing_.Placement = placement;
        Interstitial.Displayed.Raise(unit, showing_);
    }
    void CloseInterstitial() { Interstitial.Hidden.Raise(showing_.AdUnitIdentifier, showing_); }
    // The show has already raised Displayed, so the manager gets both events for the same ad.
    void FailInterstitialDisplay() {
        Interstitial.DisplayFailed.Raise(showing_.AdUnitIdentifier, pg::ads::ErrorInfo{-23, "display"}, showing_);
    }

    void LoadRewardedAd(const std::string& unit) override {
        ++RewardedLoads;
        if (FillRewarded) {
            RewardedLoaded = true;
            Rewarded.Loaded.Raise(unit, Info(unit, "REWARDED"));
        } else {
            Rewarded.LoadFailed.Raise(unit, pg::ads::ErrorInfo{FailCode, "no fill"});
        }
    }
    bool IsRewardedAdReady(const std::string&) const override { return RewardedLoaded; }
    void ShowRewardedAd(const std::string& unit, const std::string& placement) override {
        Shown.push_back("rewarded:" + placement);
        RewardedLoaded = false;
        showing_ = Info(unit, "REWARDED");
        showing_.Placement = placement;
        Rewarded.Displayed.Raise(unit, showing_);
    }
    // Does not check that a video is still open, which lets a test send a reward after the close.
    void GrantReward() { Rewarded.RewardReceived.Raise(showing_.AdUnitIdentifier, pg::ads::Reward{"tool", 1}, showing_); }
    void CloseRewarded() { Rewarded.Hidden.Raise(showing_.AdUnitIdentifier, showing_); }

private:
    bool initialized_ = false;
    pg::ads::AdInfo showing_;
};

struct Sent {
    std::string Name;
    pg::analytics::Params Params;
};

// Implements all three interfaces so that one object can be passed for each of them; each
// interface fills its own list.
class RecordingAnalytics final : public pg::analytics::AnalyticsPlatform,
                                 public pg::analytics::AdAnalytics,
                                 public pg::analytics::StandardAdAnalytics {
public:
    std::vector<Sent> Events;
    std::vector<pg::analytics::AdEvent> AdEvents;
    std::vector<Sent> Standard;
    void SendEvent(std::string_view name) override { Events.push_back({std::string(name), {}}); }
    void SendEvent(std::string_view name, const pg::analytics::Params& p) override {
        Events.push_back({std::string(name), p});
    }
    void SendAdEvent(const pg::analytics::AdEvent& e) override { AdEvents.push_back(e); }
    void SendStandardAdEvent(pg::analytics::StandardAdEvent e, const pg::analytics::Params& p) override {
        Standard.push_back({std::string(pg::analytics::Name(e)), p});
    }
    // Looks at Events only; ad events and standard events are not counted.
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& e : Events) n += e.Name == name ? 1 : 0;
        return n;
    }
};

class AdsFixture : public ::testing::Test {
protected:
    // The time zone is fixed to UTC, and tzset makes the C library take it over, so local times do
    // not depend on the machine.
    AdsFixture() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        scheduler_.MakeCurrent();
        config_.RemoteConfigDefaultValues = {
            {pg::RemoteConfigs::inter_time_delay, "60"},
            {pg::RemoteConfigs::min_images_count_for_inter, "1"},
            {pg::RemoteConfigs::ads_impression_revenue_event_enable, "0"},
            {pg::RemoteConfigs::ads_impression_revenue_threshold, "0.05"},
        };
        // The defaults have to be in the map before they are handed over.
        remote_.HandDefaults();
        app_ = std::make_unique<pg::ApplicationData>(*store_, clock_, "3.0");
        analytics_ = std::make_unique<pg::AnalyticsManager>(*store_, *app_, remote_);
        analytics_->AddPlatform(manager_);
        adFree_ = std::make_unique<pg::AdFreeState>(*store_, clock_);
    }
    ~AdsFixture() override {
        // The manager is built on the other members, so it goes first, while they are all still
        // alive.
        ads_.reset();
        std::filesystem::remove(state_);
    }

    // Hands over the whole map again, with the one value replaced. Used before Create, it sets
    // what the manager starts with.
    void SetRemote(pg::RemoteConfigs key, std::string value) {
        config_.RemoteConfigDefaultValues[key] = std::move(value);
        remote_.HandDefaults();
    }

    // Builds the manager; with consent given it is running after two frames.
    pg::AdsManager& Create(bool consent = true) {
        // False leaves the stored consent as it is and does not clear it.
        if (consent) app_->GdprAccepted.Set(true);
        pg::AdsSettings settings{"sdk-key", "banner-unit", "inter-unit", "rewarded-unit", ""};
        // The new manager is built before the old one is released, so a test that calls Create
        // twice resets ads_ in between. The same recorder serves all three direct interfaces, and
        // the last lambda reads online_ at each call, so a test can go offline later.
        ads_ = std::make_unique<pg::AdsManager>(pg::AdsManager::Dependencies{
            service_, *store_, clock_, *app_, remote_, *analytics_, *adFree_, settings, &direct_, &direct_, &direct_,
            [] { return std::string("pic-7"); }, [this] { return online_; }});
        ads_->Create();
        Frames(2);
        return *ads_;
    }

    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) scheduler_.Tick(dt);
    }
    // The clock moves by whole seconds only, while the scheduler gets the full length in one tick:
    // Seconds(1.5) moves the clock by 1 and timers by 1.5.
    void Seconds(double s) {
        clock_.AdvanceSeconds(std::int64_t(s));
        scheduler_.Tick(s);
    }
    void Complete(int pictures) { app_->CompletedImages.Set(pictures); }
    // Lets the analytics manager pass on what it holds. The scheduler ticks with zero length, so
    // queued work runs without any pause running down.
    void Pump() {
        analytics_->Init();
        for (int i = 0; i < 100; ++i) {
            analytics_->Tick();
            scheduler_.Tick(0.0);
        }
    }

    // The process id keeps test processes running side by side off each other's file. Members are
    // constructed in the order below, so the path, the configuration and the platform stand before
    // the services built from them.
    std::filesystem::path state_ = std::filesystem::temp_directory_path() /
                                   ("pixelgem_ads_" + std::to_string(::getpid()) + ".json");
    std::unique_ptr<pg::prefs::SqlitePreferenceStore> store_ = pg::prefs::SqlitePreferenceStore::OpenInMemory();
    pg::ManualWallClock clock_{pg::DateTime::FromParts(2024, 3, 13, 10, 0, 0, pg::DateTimeKind::Utc)};
    pg::Scheduler scheduler_;
    pg::GameConfig config_;
    pg::remoteconfig::LocalRemoteConfig remotePlatform_{state_};
    pg::RemoteConfigService remote_{config_, remotePlatform_};
    RecordingAnalytics manager_; // what goes through the analytics manager
    RecordingAnalytics direct_;  // what the advertising code tells the services itself
    std::unique_ptr<pg::ApplicationData> app_;
    std::unique_ptr<pg::AnalyticsManager> analytics_;
    std::unique_ptr<pg::AdFreeState> adFree_;
    FakeMediation service_;
    std::unique_ptr<pg::AdsManager> ads_;
    bool online_ = true;
};

} // namespace pgtest
