// The two ad-free offers on a headless window stack: what they send, which video they play, how
// their counters and bars follow, and when the waiting game is let go.
#include "AdsFixture.h"

#include "ads/AdsVideoCounter.h"
#include "ads/NoAdsOfferWindows.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "services/windows/WindowManager.h"

using namespace pg;
using namespace pgtest;

namespace {

// Both windows are templates of one WindowManager and are created from the same context_, which
// carries the counter, the ad-free state, analytics and, after Start, the ads manager. A test
// calls Start, opens a window by name, runs the world's time and then reads labels, sent events
// and service_.Shown.
class NoAdsOffer : public AdsFixture {
protected:
    // The templates capture this and read context_ only when a window is opened, so Start can
    // still fill in Ads after they are registered.
    NoAdsOffer() {
        canvas_.AddComponent<ui::Canvas>().ReferenceResolution = {1080, 1920};
        windows_ = &canvas_.AddComponent<WindowManager>();
        windows_->WindowParent = &canvas_;
        context_.Counter = &counter_;
        context_.AdFree = adFree_.get();
        context_.Analytics = analytics_.get();
        // Returns the key itself with a placeholder, so a label such as "target_today 6" shows
        // both which key was asked for and which argument was filled in.
        context_.Text = [](std::string_view key) { return std::string(key) + " {0}"; };
        windows_->RegisterTemplate("NoAdsRewardOfferWindow", [this](GameObject& parent) -> BaseWindow& {
            return NoAdsRewardOfferWindow::Create(parent, context_);
        });
        windows_->RegisterTemplate("GetRidOfAdsOfferWindow", [this](GameObject& parent) -> BaseWindow& {
            return GetRidOfAdsOfferWindow::Create(parent, context_);
        });
    }

    // Has to run before a window is opened, because context_.Ads is set here.
    AdsManager& Start() {
        AdsManager& ads = Create();
        world_.Frames(3); // the manager's start routine runs on the world's scheduler
        context_.Ads = &ads;
        EXPECT_TRUE(ads.IsInited());
        return ads;
    }

    // The label text of an object below the window root, by its path of names.
    std::string TextAt(BaseWindow& window, std::initializer_list<const char*> path) {
        GameObject* o = &window.Object();
        // A name that isn't found leaves o null for the rest of the path, so a wrong path ends in
        // the fallback text and a failed comparison instead of a crash.
        for (const char* name : path) {
            o = o ? o->FindChild(name) : nullptr;
        }
        auto* text = o ? o->GetComponent<ui::Text>() : nullptr;
        return text ? text->Content : "<missing>";
    }
    // Pumps before counting, so that events still waiting to be sent are included.
    int Events(std::string_view name) {
        Pump();
        return manager_.Count(name);
    }
    // The grant has to come before the close, since a video closed without its reward counts
    // nothing. The two frames let the window follow the result before its labels are read.
    void WatchAndGrant() {
        service_.GrantReward();
        service_.CloseRewarded();
        world_.Frames(2);
    }

    // The order of these members matters: canvas_ is created by world_, and counter_ is built from
    // the store, clock and ad-free state that the base class has already set up.
    TestWorld world_;
    GameObject& canvas_ = world_.CreateUiObject("canvas");
    WindowManager* windows_ = nullptr;
    AdsVideoCounter counter_{*store_, clock_, *adFree_};
    NoAdsOfferContext context_;
};

// A value above zero gets the minimum width plus its share of the remaining track. With a track of
// 420 and a minimum of 20, value 3 of 6 gives 20 + 400 * 3 / 6 = 220, while zero gets no fill at
// all.
TEST_F(NoAdsOffer, IntegerSliderClampsItsValueAndSizesTheFillFromTheMinimumWidth) {
    GameObject& track = world_.CreateUiObject("track", &canvas_);
    track.Rect()->SetSizeDelta({420, 40});
    GameObject& fill = world_.CreateUiObject("fill", &track);
    auto& slider = track.AddComponent<IntegerSlider>();
    slider.Track = track.Rect();
    slider.Fill = &fill;
    slider.SetRange(0, 6);
    int changes = 0;
    ScopedConnection c = slider.OnValueChanged.Add([&](int) { ++changes; });
    struct Case {
        int Set, Value;
        float Width;
    } cases[] = {{0, 0, 0}, {1, 1, 20 + 400.0f / 6}, {3, 3, 220}, {6, 6, 420}, {9, 6, 420}, {-2, 0, 0}};
    // The slider starts at 0, so the six calls announce four changes: to 1, 3, 6 and back to 0.
    // The first 0 and the 9, clamped to the 6 already set, change nothing.
    int expectedChanges = 0, last = 0;
    for (const Case& k : cases) {
        slider.SetValue(k.Set);
        expectedChanges += k.Value != last ? 1 : 0;
        last = k.Value;
        EXPECT_EQ(slider.Value(), k.Value) << k.Set;
        EXPECT_NEAR(slider.FillWidth(), k.Width, 1e-3) << k.Set;
        EXPECT_EQ(slider.ScriptText(), std::to_string(k.Value) + "/6");
    }
    EXPECT_EQ(changes, expectedChanges) << "only a changed value is announced";
    slider.MinFillWidth = 60;
    slider.SetValue(1);
    // A wider minimum leaves less track to share out: 420 - 60 = 360, so one step of six gives 60
    // + 60 = 120.
    EXPECT_NEAR(slider.FillWidth(), 60 + 360.0f / 6, 1e-3);
}

TEST_F(NoAdsOffer, SettingsOfferCountsItsVideosAndTheSixthOfADayShowsTheTimeLeft) {
    AdsManager& ads = Start();
    (void)ads;
    auto* offer = windows_->OpenWindow<NoAdsRewardOfferWindow>("NoAdsRewardOfferWindow");
    ASSERT_NE(offer, nullptr);
    world_.RunFor(0.5);
    EXPECT_EQ(Events("remove_ads_screen_opened"), 1);
    EXPECT_EQ(TextAt(*offer, {"content", "todayView", "target", "text"}), "target_today 6");
    EXPECT_EQ(TextAt(*offer, {"content", "foreverView", "target", "text"}), "target_forever 26");

    for (int i = 0; i < 6; ++i) {
        offer->Watch();
        ASSERT_EQ(service_.Shown.back(), "rewarded:remove_ads_popup");
        WatchAndGrant();
        EXPECT_EQ(TextAt(*offer, {"content", "todayView", "count", "text"}), std::to_string(i + 1) + "/6");
    }
    EXPECT_EQ(TextAt(*offer, {"content", "foreverView", "count", "text"}), "6/26");
    Pump();
    ASSERT_EQ(manager_.Count("remove_ads_screen_watch_tapped"), 6);
    // Points into manager_.Events, so no further events may be pumped until the last use of it
    // below.
    const Sent* last = nullptr;
    for (const Sent& e : manager_.Events)
        if (e.Name == "remove_ads_screen_watch_tapped") last = &e;
    EXPECT_EQ(last->Params.at("today"), analytics::Value(std::int32_t(5))) << "the counts before the video";
    EXPECT_EQ(last->Params.at("forever"), analytics::Value(std::int32_t(5)));
    EXPECT_TRUE(adFree_->IsTimed());
    // Lets the window refresh its time label before it is read.
    world_.RunFor(0.2);
    EXPECT_EQ(TextAt(*offer, {"content", "todayView", "privilege", "text"}), "privilege_active 14:00:00");

    // A video that closes without its reward counts nothing.
    offer->Watch();
    service_.CloseRewarded();
    EXPECT_EQ(counter_.WatchedRewardsCount(), 6);
    // The close button acts like the back key.
    offer->BackButtonClick();
    world_.RunFor(0.5);
    EXPECT_EQ(windows_->TopWindow(), nullptr);
}

TEST_F(NoAdsOffer, OfferBeforeAnInterstitialCountsDownThenPlaysACountingVideo) {
    Complete(1);
    AdsManager& ads = Start();
    bool closed = false;
    auto* offer = windows_->OpenWindow<GetRidOfAdsOfferWindow>("GetRidOfAdsOfferWindow");
    ASSERT_NE(offer, nullptr);
    offer->Init(InterstitialPlacement::number_finished, [&] { closed = true; });
    std::vector<std::string> labels;
    auto label = [&] { return TextAt(*offer, {"content", "watchButton", "label"}); };
    world_.RunFor(0.35); // shown
    EXPECT_EQ(Events("remove_ads_congrats_screen_opened"), 1);
    // The labels are read at 0.35, 1.35 and so on up to 4.35 seconds, well away from the moments
    // when the number changes, so a small shift in frame timing doesn't alter the list.
    for (int i = 0; i < 5; ++i) {
        labels.push_back(label());
        world_.RunFor(1.0);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"watch_video {0} (4)", "watch_video {0} (3)", "watch_video {0} (2)",
                                                "watch_video {0} (1)", "watch_video {0} (0)"}));
    // The last label was read at 4.35 seconds and the loop ended at 5.35; this short run makes
    // sure the countdown has expired.
    world_.RunFor(0.1);
    ASSERT_FALSE(service_.Shown.empty());
    EXPECT_EQ(service_.Shown.back(), "rewarded:get_rid_ads_popup") << "the end of the countdown plays the video";
    EXPECT_EQ(Events("get_rid_inter_screen_watch_tapped"), 1);
    EXPECT_FALSE(closed) << "the game waits for the video";
    WatchAndGrant();
    EXPECT_TRUE(closed);
    EXPECT_EQ(counter_.WatchedRewardsTodayCount(), 1);
    EXPECT_EQ(ads.LastRewardedPlacement(), RewardedPlacement::get_rid_ads_popup);
}

TEST_F(NoAdsOffer, CancellingTheOfferShowsTheInterstitialAndNothingShowsWhenNoneIsReady) {
    Complete(1);
    AdsManager& ads = Start();
    // The manager calls this to open the offer and hands over the game's callback, which travels
    // through the window to whichever ad ends the wait.
    ads.OfferOpener = [this](InterstitialPlacement placement, AdsManager::Callback closed) {
        windows_->OpenWindow<GetRidOfAdsOfferWindow>("GetRidOfAdsOfferWindow")->Init(placement, std::move(closed));
    };
    int closed = 0;
    ads.ShowOfferBeforeInterstitial("number_finished", [&] { ++closed; });
    // Long enough for the window to open and short enough that the countdown is still running, so
    // it is Cancel that ends the offer.
    world_.RunFor(1.5);
    auto* offer = dynamic_cast<GetRidOfAdsOfferWindow*>(windows_->TopWindow());
    ASSERT_NE(offer, nullptr);
    offer->Cancel();
    ASSERT_FALSE(service_.Shown.empty());
    EXPECT_EQ(service_.Shown.back(), "inter:number_finished");
    // Outlasts what remained of the countdown, so a timer left running would have added a rewarded
    // video to Shown.
    world_.RunFor(5);
    EXPECT_EQ(service_.Shown.size(), 1u) << "a cancelled countdown plays no video";
    EXPECT_EQ(closed, 0);
    service_.CloseInterstitial();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(counter_.WatchedRewardsCount(), 0);

    // Within the pause no interstitial is ready: no offer, the game goes on at once.
    ads.ShowOfferBeforeInterstitial("number_finished", [&] { ++closed; });
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(windows_->TopWindow(), nullptr);
}

} // namespace
