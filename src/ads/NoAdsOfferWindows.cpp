/*
 * Builds two bottom sheets with one shared layout routine and carries out what their buttons ask
 * for. In both, watching a rewarded video adds one to the counter through the reward callback. The
 * settings offer simply waits for a tap. The offer before an interstitial also holds a callback
 * the game is waiting on: Init stores it, activation starts a countdown, and the first of a watch,
 * a cancel or another way of closing takes it out and runs it or passes it on. An empty callback
 * therefore means the offer is already settled.
 */
#include "ads/NoAdsOfferWindows.h"

#include "ads/AdsManager.h"
#include "data/localization/LocalizedLabel.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/seams/AudioService.h"
#include "services/ui/Widgets.h"

namespace pg {
namespace {

void Tap(const NoAdsOfferContext& context) {
    if (context.Audio) context.Audio->Play(SoundId::Tap);
}

// Takes the context and not a window, because the reward can arrive after the window has closed.
void CountVideo(const NoAdsOfferContext* context) {
    if (context->Counter) context->Counter->Increment();
}

// The Create functions fill this by position, so a change in the order of the fields must be made
// there too.
struct SheetLayout {
    const char* TitleKey;
    const char* TextKey;
    float Height;
    const char* WatchKey; // none: the window writes the watch button's label itself
    float WatchWidth, WatchTop, WatchFontSize;
};
struct Sheet {
    GameObject& Content;
    ui::Button& Watch;
};

// The shade, and the bottom sheet with its title, text, the two progress views and the watch button.
Sheet BuildSheet(GameObject& root, const NoAdsOfferContext& context, const SheetLayout& layout) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    root.Rect()->Stretch();
    AddPanel(root, theme.Shade, 0);
    GameObject& sheet = Child(root, "content");
    // Spans the parent's full width and is pinned to its bottom edge, so only the height comes
    // from the layout.
    sheet.Rect()->SetAnchors({0, 0}, {1, 0});
    sheet.Rect()->SetPivot({0.5f, 0});
    sheet.Rect()->SetSizeDelta({0, layout.Height});
    AddPanel(sheet, theme.Panel, 56);
    GameObject& badge = Child(sheet, "badge");
    // The negative offset lifts the 150-unit badge 60 units above the sheet's top edge, leaving 90
    // over the sheet.
    PlaceTop(badge, {150, 150}, -60);
    auto& disc = badge.AddComponent<ui::Image>();
    disc.Sprite = CircleSprite();
    disc.Tint = theme.Accent;
    AddLabel(badge, "glyph", "\xE2\x96\xB6", 64, theme.AccentText); // ▶
    AddTopLocalizedLabel(sheet, "title", {900, 110}, 110, layout.TitleKey, 62, theme.Text);
    AddTopLocalizedLabel(sheet, "text", {860, 130}, 225, layout.TextKey, 42, theme.MutedText);
    // The rows are 190 units tall: the first ends at 580, 20 above the second, which ends at 790.
    // A watch button placed higher than that would overlap it.
    AddNoAdsProgressView(sheet, "todayView", NoAdsProgressView::Kind::Today, 390, context);
    AddNoAdsProgressView(sheet, "foreverView", NoAdsProgressView::Kind::Forever, 600, context);
    const Vec2 watchSize{layout.WatchWidth, 140};
    ui::Button& watch =
        layout.WatchKey
            ? AddLocalizedButton(sheet, "watchButton", layout.WatchKey, watchSize, theme.Accent, theme.AccentText, layout.WatchFontSize)
            : AddButton(sheet, "watchButton", "", watchSize, theme.Accent, theme.AccentText, layout.WatchFontSize);
    PlaceTop(watch.Object(), watchSize, layout.WatchTop);
    return {sheet, watch};
}

} // namespace

// ---- the settings window's offer -----------------------------------------------------------------

void NoAdsRewardOfferWindow::OnActivate(bool silent) {
    if (!silent && context_->Analytics) context_->Analytics->SendEvent("remove_ads_screen_opened");
}

bool NoAdsRewardOfferWindow::BackButtonClick() {
    CloseMe();
    return true;
}

// The window stays open here. The counts sent to analytics are those before this video, as the
// counter rises only when the reward is granted.
void NoAdsRewardOfferWindow::Watch() {
    Tap(*context_);
    AdsVideoCounter* counter = context_->Counter;
    if (context_->Analytics && counter)
        context_->Analytics->SendEvent("remove_ads_screen_watch_tapped",
                                       analytics::Params{{"today", std::int32_t(counter->WatchedRewardsTodayCount())},
                                                         {"forever", std::int32_t(counter->WatchedRewardsCount())}});
    if (context_->Ads)
        context_->Ads->ShowReward(RewardedPlacement::remove_ads_popup, [context = context_] { CountVideo(context); }, {});
}

NoAdsRewardOfferWindow& NoAdsRewardOfferWindow::Create(GameObject& parent, const NoAdsOfferContext& context) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(parent, "no_ads_reward_offer_window");
    auto [sheet, watch] = BuildSheet(root, context, {"remove_ads_title", "remove_ads_text", 1100, "watch_video", 640, 860, 56});
    auto& window = root.AddComponent<NoAdsRewardOfferWindow>();
    window.context_ = &context;
    window.Content = &sheet;
    watch.OnClick.Add([&window] { window.Watch(); });
    ui::Button& close = AddButton(sheet, "closeButton", "\u2715", {110, 110}, theme.Secondary, theme.SecondaryText, 54);
    close.Object().Rect()->SetAnchors({1, 1}, {1, 1});
    close.Object().Rect()->SetPivot({1, 1});
    close.Object().Rect()->SetAnchoredPosition({-30, -30});
    // Closes through the back button's handler, so both ways out behave alike.
    close.OnClick.Add([&window, &context] {
        Tap(context);
        window.BackButtonClick();
    });
    return window;
}

// ---- the offer before an interstitial ----------------------------------------------------------

void GetRidOfAdsOfferWindow::Init(InterstitialPlacement placement, std::function<void()> closed) {
    // Must run before the offer is used: without a stored callback, Watch and Cancel return at
    // once and the countdown's end has no effect.
    placement_ = placement;
    closed_ = std::move(closed);
    SetWatchLabel(CountdownSeconds - 1);
}

void GetRidOfAdsOfferWindow::SetWatchLabel(int secondsLeft) {
    if (!watchLabel_) return;
    std::string text = context_->Text ? context_->Text("watch_video") : std::string("watch_video");
    watchLabel_->Content = text + " (" + std::to_string(secondsLeft) + ")";
}

// Resetting the routine and its flag lets a window that is shown again count from the start.
void GetRidOfAdsOfferWindow::OnActivated() {
    if (context_->Analytics) context_->Analytics->SendEvent("remove_ads_congrats_screen_opened");
    countdown_.Reset();
    countdownEnded_ = false;
    StartRoutine(countdown_, Countdown());
}

// Each number stays for one second, zero included, so the whole wait is CountdownSeconds long. A
// count of 5 would show 4, 3, 2, 1, 0.
Task<> GetRidOfAdsOfferWindow::Countdown() {
    for (int left = CountdownSeconds - 1; left >= 0; --left) {
        SetWatchLabel(left);
        co_await Delay(1);
    }
    countdownEnded_ = true; // acted on next frame, outside this routine (closing ends it)
}

// The exchange clears the flag, so one finished countdown leads to one Watch, the same path as a
// tap on the button.
void GetRidOfAdsOfferWindow::Update(float) {
    if (std::exchange(countdownEnded_, false)) Watch();
}

void GetRidOfAdsOfferWindow::OnDeactivate() {
    // After Watch or Cancel the callback is already gone, and this then does nothing more than
    // stop the countdown.
    countdown_.Reset();
    // Closed some other way (a new session unwinding the stack): the game stops waiting.
    if (auto done = std::exchange(closed_, nullptr)) done();
}

// Reached by a tap or by the countdown's end; whichever comes second finds no callback and
// returns.
void GetRidOfAdsOfferWindow::Watch() {
    if (!closed_) return;
    countdown_.Reset();
    // Taken out before CloseMe, since OnDeactivate would otherwise run it and the game would go on
    // before the video. With no ads service it is called directly, so the game is not left
    // waiting.
    auto done = std::exchange(closed_, nullptr);
    CloseMe();
    if (context_->Analytics) context_->Analytics->SendEvent("get_rid_inter_screen_watch_tapped");
    if (!context_->Ads) {
        if (done) done();
        return;
    }
    context_->Ads->ShowReward(RewardedPlacement::get_rid_ads_popup, [context = context_] { CountVideo(context); },
                              std::move(done));
}

// Declining leads to the interstitial this offer preceded, at the placement given to Init. The
// callback is taken before closing for the same reason as in Watch.
void GetRidOfAdsOfferWindow::Cancel() {
    if (!closed_) return;
    countdown_.Reset();
    auto done = std::exchange(closed_, nullptr);
    CloseMe();
    if (context_->Ads) context_->Ads->ShowInterIfAvailable(placement_, std::move(done));
    else if (done) done();
}

GetRidOfAdsOfferWindow& GetRidOfAdsOfferWindow::Create(GameObject& parent, const NoAdsOfferContext& context) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(parent, "get_rid_of_ads_offer_window");
    auto [sheet, watch] = BuildSheet(root, context, {"get_rid_title", "get_rid_text", 1180, nullptr, 700, 840, 54});
    auto& window = root.AddComponent<GetRidOfAdsOfferWindow>();
    window.context_ = &context;
    window.Content = &sheet;
    // The countdown rewrites this label each second, which is why the layout above passes no text
    // key for the button.
    if (GameObject* label = watch.Object().FindChild("label")) window.watchLabel_ = label->GetComponent<ui::Text>();
    watch.OnClick.Add([&window, &context] {
        Tap(context);
        window.Watch();
    });
    ui::Button& cancel = AddLocalizedButton(sheet, "cancelButton", "no_thanks", {640, 100}, Color(1, 1, 1, 0),
                                            theme.MutedText, 44);
    // Starts 30 units below the watch button, which ends at 840 + 140 = 980, and ends at 1110 in a
    // sheet of 1180. Its background has zero alpha, so it shows as plain text.
    PlaceTop(cancel.Object(), {640, 100}, 1010);
    cancel.OnClick.Add([&window, &context] {
        Tap(context);
        window.Cancel();
    });
    return window;
}

} // namespace pg
