/*
 * Acts as an ad network that shows the app's own promotions and raises the lifecycle events of a
 * real one. A load request starts AnswerLoad, which after a pause raises Loaded or LoadFailed,
 * depending on consent and the fill option, and marks the format as loaded. Showing an
 * interstitial or a rewarded video uses up that mark, builds a full-screen canvas and raises
 * Displayed and RevenuePaid; closing it raises Hidden. The banner is built once and appears when
 * it is both wanted and loaded. The two full-screen formats share showing_ and offeredKey_, which
 * describe the ad last put on screen.
 */
#include "ads/HouseAds.h"

#include "data/localization/LocalizationManager.h"
#include "data/localization/LocalizedLabel.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ui/Widgets.h"

namespace pg {
namespace {

constexpr int kBannerOrder = 150;   // above the screens, below the splash's fade
// Higher than kBannerOrder, so a full-screen ad covers the banner.
constexpr int kFullScreenOrder = 300;
constexpr float kBannerUnits = 150; // 50 density-independent units on the 1080-unit-wide canvas

std::string Text(std::string_view key) { return LocalizationManager::Text(key); }

} // namespace

// The match is exact and case-sensitive; an empty or unknown word gives no value, which leaves the
// default to the caller.
std::optional<AdsFill> ParseAdsFill(std::string_view text) {
    if (text == "always") return AdsFill::Always;
    if (text == "never") return AdsFill::Never;
    if (text == "flaky") return AdsFill::Flaky;
    return std::nullopt;
}

HouseAdsService::HouseAdsService(World& world, Options options) : world_(world), options_(std::move(options)) {}

// The canvases are objects of the world and would stay on screen without their service. A null
// entry is an ad that is not open.
HouseAdsService::~HouseAdsService() {
    for (GameObject* o : {bannerCanvas_, interScreen_, rewardedScreen_})
        if (o) o->Destroy();
}

// The event is raised inside this call, so handlers have to be subscribed beforehand. The answer
// "applies" makes AdsManager wait for the player's consent unless one is already stored.
void HouseAdsService::Initialize() {
    initialized_ = true;
    // The house ads ask for consent like any network in a consent region.
    SdkInitialized.Raise(ads::SdkConfiguration{ads::ConsentDialogState::Applies, "ZZ"});
}

ads::AdInfo HouseAdsService::Info(const std::string& adUnit, const char* format, const std::string& placement) const {
    ads::AdInfo info;
    info.AdUnitIdentifier = adUnit;
    info.AdFormat = format;
    info.NetworkName = "pixelgem";
    info.NetworkPlacement = "house";
    info.Placement = placement;
    // Taken from offeredKey_ at the time of the call, so the interstitial and the video set or
    // clear that key before they build their info.
    info.CreativeIdentifier = offeredKey_.empty() ? "promo" : offeredKey_;
    info.RevenuePrecision = "exact";
    info.WaterfallName = "house";
    info.WaterfallInfo = "house: pixelgem";
    // Zero still passes through the revenue reports but leaves the revenue sum as it was.
    info.Revenue = 0;
    return info;
}

// One counter serves all formats. With Flaky, a banner, an interstitial and a video answered in
// that order give fail, fill, fail. Loads refused for lack of consent are not counted.
bool HouseAdsService::NextLoadFills() {
    ++loads_;
    switch (options_.Fill) {
    case AdsFill::Always: return true;
    case AdsFill::Never: return false;
    case AdsFill::Flaky: return loads_ % 2 == 0; // the first load fails, then every other one
    }
    return true;
}

// The ad unit is taken by value, because the routine goes on after the caller's string may be
// gone.
Task<> HouseAdsService::AnswerLoad(Format format, std::string adUnit) {
    co_await Delay(LoadSeconds);
    ads::FormatEvents& events = format == Format::Banner ? Banner : format == Format::Interstitial ? Interstitial : Rewarded;
    const char* name = format == Format::Banner ? "BANNER" : format == Format::Interstitial ? "INTER" : "REWARDED";
    // Tested after the pause, so consent given while the load was under way still counts.
    if (!consent_) {
        events.LoadFailed.Raise(adUnit, ads::ErrorInfo{-1000, "no consent"});
        co_return;
    }
    if (!NextLoadFills()) {
        events.LoadFailed.Raise(adUnit, ads::ErrorInfo{204, "no fill"});
        // A banner keeps asking on its own, like the networks' banners do.
        if (format == Format::Banner && bannerCanvas_) StartRoutine(life_, RetryBanner(adUnit));
        co_return;
    }
    // The marks are set before Loaded is raised, so a handler that shows the ad straight away is
    // not refused.
    if (format == Format::Interstitial) interLoaded_ = true;
    if (format == Format::Rewarded) rewardedLoaded_ = true;
    if (format == Format::Banner) {
        bannerLoaded_ = true;
        // A banner asked for before it was loaded gets its turn here.
        if (bannerWanted_ && bannerCanvas_) ShowBanner(adUnit);
    }
    events.Loaded.Raise(adUnit, Info(adUnit, name, ""));
}

GameObject& HouseAdsService::Canvas(const char* name, int order) {
    GameObject& o = world_.CreateUiObject(name);
    auto& canvas = o.AddComponent<ui::Canvas>();
    widgets::ScreenCanvas(canvas, order);
    return o;
}

// ---- banner ---------------------------------------------------------------------------------

void HouseAdsService::CreateBanner(const std::string& adUnit, ads::BannerPosition position) {
    // A second request keeps the first banner, with its ad unit and position.
    if (bannerCanvas_) return;
    bannerUnit_ = adUnit;
    bannerCanvas_ = &Canvas("HouseBanner", kBannerOrder);
    GameObject& bar = widgets::Child(*bannerCanvas_, "houseBanner");
    RectTransform* r = bar.Rect();
    // Any position other than the bottom centre puts the bar at the top.
    bool bottom = position == ads::BannerPosition::BottomCenter;
    r->SetAnchors({0, bottom ? 0.0f : 1.0f}, {1, bottom ? 0.0f : 1.0f});
    r->SetPivot({0.5f, bottom ? 0.0f : 1.0f});
    // The anchors span the full width, so the width here is an addition of 0 and only the height
    // is fixed.
    r->SetSizeDelta({0, kBannerUnits});
    bar.AddComponent<ui::Image>().Tint = colors::White;
    const widgets::Theme& theme = widgets::CurrentTheme();

    auto picture = options_.NextPicture ? options_.NextPicture() : std::nullopt;
    GameObject& thumb = widgets::Child(bar, "preview");
    thumb.Rect()->SetAnchors({0, 0.5f}, {0, 0.5f});
    thumb.Rect()->SetPivot({0, 0.5f});
    thumb.Rect()->SetSizeDelta({120, 120});
    thumb.Rect()->SetAnchoredPosition({24, 0});
    auto& image = widgets::AddPanel(thumb, picture && picture->Preview ? colors::White : theme.Accent, 16);
    if (picture && picture->Preview) {
        image.Sprite = picture->Preview;
        image.Type = ui::ImageType::Simple;
        image.PreserveAspect = true;
    }
    GameObject& words = widgets::Child(bar, "words");
    // The left inset of 170 clears the preview (24 + 120) and the right one of 310 clears the
    // button (24 + 260), each leaving a gap of 26.
    words.Rect()->Stretch({170, 10}, {310, 10});
    widgets::AddLabel(words, "title", picture ? picture->Label : Text("house_ad_title"), 40, theme.Text,
                      ui::HAlign::Left, ui::VAlign::Middle);
    auto& paint = widgets::AddLocalizedButton(bar, "houseBannerPaint", "house_ad_paint", {260, 100}, theme.Accent, theme.AccentText, 40);
    paint.Object().Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
    paint.Object().Rect()->SetPivot({1, 0.5f});
    paint.Object().Rect()->SetAnchoredPosition({-24, 0});
    bannerKey_ = picture ? picture->Key : "";
    // Reads bannerKey_ at the time of the click, since OfferOnBanner may have changed the offer by
    // then. Without a key the click is still reported, but no picture opens.
    paint.OnClick.Add([this] {
        Banner.Clicked.Raise(bannerUnit_, Info(bannerUnit_, "BANNER", ""));
        if (!bannerKey_.empty() && options_.OpenPicture) options_.OpenPicture(bannerKey_);
    });
    // Hidden until ShowBanner finds it loaded.
    bannerCanvas_->SetActive(false);
    StartRoutine(life_, AnswerLoad(Format::Banner, adUnit));
    StartRoutine(life_, KeepBannerOfferFresh());
}

// Works on the existing bar, so a colour set before CreateBanner has no effect.
void HouseAdsService::SetBannerBackgroundColor(const std::string&, float r, float g, float b, float a) {
    if (!bannerCanvas_) return;
    if (GameObject* bar = bannerCanvas_->FindChild("houseBanner"))
        if (auto* image = bar->GetComponent<ui::Image>()) image->Tint = {r, g, b, a};
}

// The banner may be destroyed during the pause, hence the test after it. Another "no fill" starts
// a new RetryBanner, so the asking goes on until a load fills or the banner is gone.
Task<> HouseAdsService::RetryBanner(std::string adUnit) {
    co_await Delay(BannerRefreshSeconds);
    if (bannerCanvas_) co_await AnswerLoad(Format::Banner, adUnit);
}

// Records the wish even when the banner cannot appear yet; AnswerLoad calls again once it is
// loaded. A banner already on screen returns early, so each appearance raises one paid impression,
// and hiding and showing it again raises another.
void HouseAdsService::ShowBanner(const std::string& adUnit) {
    bannerWanted_ = true;
    if (!bannerCanvas_ || !bannerLoaded_ || bannerCanvas_->ActiveSelf()) return;
    // The offer follows the library: the picture to paint next when the banner comes back.
    OfferOnBanner();
    bannerCanvas_->SetActive(true);
    ads::AdInfo info = Info(adUnit, "BANNER", "");
    Banner.RevenuePaid.Raise(adUnit, info);
}

// Brings in a preview that was not at hand when the ad was built.
void HouseAdsService::RefreshOffer() {
    if (BannerShown()) OfferOnBanner();
    if (!interScreen_ || offeredKey_.empty() || !options_.PreviewOf) return;
    // The card keeps the picture it offers, whatever would be offered now.
    if (GameObject* screen = interScreen_->FindChild("houseInterstitial"))
        if (GameObject* card = screen->FindChild("card")) ShowOnCard(*card, options_.PreviewOf(offeredKey_));
}

// Finds the parts by the names CreateBanner gave them, so a renamed part would silently stop being
// updated.
void HouseAdsService::OfferOnBanner() {
    auto picture = options_.NextPicture ? options_.NextPicture() : std::nullopt;
    // Nothing to offer (the last picture left is on screen, say): the general banner.
    bannerKey_ = picture ? picture->Key : "";
    GameObject* bar = bannerCanvas_ ? bannerCanvas_->FindChild("houseBanner") : nullptr;
    if (!bar) return;
    if (GameObject* words = bar->FindChild("words"))
        if (GameObject* title = words->FindChild("title"))
            if (auto* text = title->GetComponent<ui::Text>()) text->Content = picture ? picture->Label : Text("house_ad_title");
    if (GameObject* thumb = bar->FindChild("preview"))
        if (auto* image = thumb->GetComponent<ui::Image>()) {
            // A picture without a preview still shows its label, next to a plain accent panel.
            // Sprite, type, aspect and tint are all set both ways, because the same image switches
            // between the two looks.
            const bool shown = picture && picture->Preview;
            image->Sprite = shown ? picture->Preview : widgets::RoundedSprite(32);
            image->Type = shown ? ui::ImageType::Simple : ui::ImageType::Sliced;
            image->PreserveAspect = shown;
            image->Tint = shown ? colors::White : widgets::CurrentTheme().Accent;
        }
}

Task<> HouseAdsService::KeepBannerOfferFresh() {
    // What may be offered changes as the player paints and moves between screens.
    while (bannerCanvas_) {
        co_await Delay(BannerOfferSeconds);
        // Tested after the pause, in which the banner may have been hidden or destroyed.
        if (BannerShown()) OfferOnBanner();
    }
}

// The canvas and the loaded mark stay, so ShowBanner can bring the banner back without another
// load.
void HouseAdsService::HideBanner(const std::string&) {
    bannerWanted_ = false;
    if (bannerCanvas_) bannerCanvas_->SetActive(false);
}

void HouseAdsService::DestroyBanner(const std::string&) {
    if (bannerCanvas_) bannerCanvas_->Destroy();
    bannerCanvas_ = nullptr;
    // A banner created later has to load again. bannerWanted_ is kept, so it then appears without
    // a new request.
    bannerLoaded_ = false;
}

// Has to agree with kBannerUnits: 50 times the factor 3 in AdsManager::BannerHeightUnits is 150.
float HouseAdsService::GetAdaptiveBannerHeight(float) const { return 50; }

bool HouseAdsService::BannerShown() const { return bannerCanvas_ && bannerCanvas_->ActiveSelf(); }

// ---- interstitial ---------------------------------------------------------------------------

void HouseAdsService::LoadInterstitial(const std::string& adUnit) { StartRoutine(life_, AnswerLoad(Format::Interstitial, adUnit)); }

GameObject& HouseAdsService::BuildCard(GameObject& parent, const std::optional<HouseAdPicture>& picture) {
    const widgets::Theme& theme = widgets::CurrentTheme();
    auto& shade = parent.AddComponent<ui::Image>();
    shade.Tint = theme.Shade;
    GameObject& card = widgets::Child(parent, "card");
    card.Rect()->SetSizeDelta({900, 1300});
    widgets::AddPanel(card, theme.Panel, 48);
    GameObject& header = widgets::Child(card, "header");
    widgets::PlaceTop(header, {820, 110}, 40);
    widgets::AddLocalizedLabel(header, "title", "house_ad_paint_next", 64, theme.Text);
    widgets::AddTopLabel(card, "label", {820, 70}, 150, picture ? picture->Label : Text("house_ad_waiting"), 42, theme.MutedText);
    GameObject& frame = widgets::Child(card, "preview");
    widgets::PlaceTop(frame, {720, 720}, 250);
    widgets::AddPanel(frame, theme.Background, 32);
    // The picture, or a diamond shape until its image is at hand.
    widgets::AddLabel(frame, "gem", "\xE2\x97\x86", 360, theme.Accent);
    GameObject& art = widgets::Child(frame, "art");
    art.Rect()->Stretch({40, 40}, {40, 40});
    auto& image = art.AddComponent<ui::Image>();
    image.PreserveAspect = true;
    // Keeps the picture from catching taps.
    image.RaycastTarget = false;
    art.SetActive(false);
    if (picture) ShowOnCard(card, picture->Preview);
    return card;
}

// Swaps the diamond for the picture. A null preview leaves the card as it is, so this can be
// called again when the image arrives.
void HouseAdsService::ShowOnCard(GameObject& card, const SpritePtr& preview) {
    GameObject* frame = card.FindChild("preview");
    GameObject* art = frame ? frame->FindChild("art") : nullptr;
    GameObject* gem = frame ? frame->FindChild("gem") : nullptr;
    if (!preview || !art || !gem) return;
    art->GetComponent<ui::Image>()->Sprite = preview;
    art->SetActive(true);
    gem->SetActive(false);
}

void HouseAdsService::ShowInterstitial(const std::string& adUnit, const std::string& placement) {
    // Refuses when nothing is loaded or an interstitial is already open. The failure event is the
    // caller's answer, as no Hidden will follow.
    if (!interLoaded_ || interScreen_) {
        Interstitial.DisplayFailed.Raise(adUnit, ads::ErrorInfo{-23, "not ready"}, Info(adUnit, "INTER", placement));
        return;
    }
    // One load pays for one showing; the next needs a new LoadInterstitial.
    interLoaded_ = false;
    auto picture = options_.NextPicture ? options_.NextPicture() : std::nullopt;
    offeredKey_ = picture ? picture->Key : "";
    // Kept so that the click and close events describe the same ad as Displayed, placement
    // included.
    showing_ = Info(adUnit, "INTER", placement);
    interScreen_ = &Canvas("HouseInterstitial", kFullScreenOrder);
    GameObject& screen = widgets::Child(*interScreen_, "houseInterstitial");
    screen.Rect()->Stretch();
    GameObject& card = BuildCard(screen, picture);
    const widgets::Theme& theme = widgets::CurrentTheme();
    auto& paint = widgets::AddLocalizedButton(card, "houseAdPaint", "house_ad_paint_it", {600, 130}, theme.Accent, theme.AccentText, 52);
    paint.Object().Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    paint.Object().Rect()->SetPivot({0.5f, 0});
    paint.Object().Rect()->SetAnchoredPosition({0, 80});
    paint.OnClick.Add([this] {
        Interstitial.Clicked.Raise(showing_.AdUnitIdentifier, showing_);
        CloseInterstitial(true);
    });
    auto& close = widgets::AddButton(card, "houseAdClose", "\xC3\x97", {110, 110}, theme.Secondary, theme.SecondaryText, 64);
    close.Object().Rect()->SetAnchors({1, 1}, {1, 1});
    close.Object().Rect()->SetPivot({1, 1});
    close.Object().Rect()->SetAnchoredPosition({-24, -24});
    close.OnClick.Add([this] { CloseInterstitial(false); });
    // Raised once the screen and its buttons are complete, as a handler may act on the ad at once.
    Interstitial.Displayed.Raise(adUnit, showing_);
    Interstitial.RevenuePaid.Raise(adUnit, showing_);
}

void HouseAdsService::CloseInterstitial(bool paint) {
    if (!interScreen_) return;
    interScreen_->Destroy();
    // Cleared before Hidden is raised, so a handler does not find the old screen still in place.
    interScreen_ = nullptr;
    // Copied first, because a handler of Hidden may show another ad and overwrite offeredKey_. The
    // picture opens after Hidden, when the handlers have finished with the ad.
    std::string key = offeredKey_;
    Interstitial.Hidden.Raise(showing_.AdUnitIdentifier, showing_);
    if (paint && !key.empty() && options_.OpenPicture) options_.OpenPicture(key);
}

// ---- rewarded video -------------------------------------------------------------------------

void HouseAdsService::LoadRewardedAd(const std::string& adUnit) { StartRoutine(life_, AnswerLoad(Format::Rewarded, adUnit)); }

void HouseAdsService::ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
    if (!rewardedLoaded_ || rewardedScreen_) {
        Rewarded.DisplayFailed.Raise(adUnit, ads::ErrorInfo{-23, "not ready"}, Info(adUnit, "REWARDED", placement));
        return;
    }
    rewardedLoaded_ = false;
    // The video offers no picture, so its info carries the creative "promo".
    offeredKey_.clear();
    showing_ = Info(adUnit, "REWARDED", placement);
    rewardGranted_ = false;
    const widgets::Theme& theme = widgets::CurrentTheme();
    rewardedScreen_ = &Canvas("HouseRewarded", kFullScreenOrder);
    GameObject& screen = widgets::Child(*rewardedScreen_, "houseRewarded");
    screen.Rect()->Stretch();
    screen.AddComponent<ui::Image>().Tint = theme.Accent;
    widgets::AddTopLabel(screen, "title", {1000, 300}, 300, "pixelgem", 140, theme.AccentText);
    widgets::AddTopLabel(screen, "line", {1000, 200}, 620, Text("house_ad_promo"), 52,
                         theme.AccentText);
    widgets::AddTopLabel(screen, "gem", {600, 500}, 860, "\xE2\x97\x86", 420, theme.Panel);
    countdown_ = &widgets::AddTopLabel(screen, "houseAdCountdown", {1000, 100}, 1450, "", 48, theme.AccentText);
    auto& skip = widgets::AddButton(screen, "houseAdClose", "\xC3\x97", {110, 110}, theme.Panel, theme.Text, 64);
    skip.Object().Rect()->SetAnchors({1, 1}, {1, 1});
    skip.Object().Rect()->SetPivot({1, 1});
    skip.Object().Rect()->SetAnchoredPosition({-30, -30});
    // Works during the countdown too; closing then raises Hidden without a reward.
    skip.OnClick.Add([this] { CloseRewarded(); });
    auto& collect = widgets::AddLocalizedButton(screen, "houseAdCollect", "house_ad_collect", {640, 140}, theme.Panel, theme.Accent, 52);
    collect.Object().Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    collect.Object().Rect()->SetPivot({0.5f, 0});
    collect.Object().Rect()->SetAnchoredPosition({0, 160});
    collect.OnClick.Add([this] { CloseRewarded(); });
    collect_ = &collect.Object();
    collect_->SetActive(false);
    Rewarded.Displayed.Raise(adUnit, showing_);
    Rewarded.RevenuePaid.Raise(adUnit, showing_);
    StartRoutine(life_, RunRewarded(adUnit, placement));
}

Task<> HouseAdsService::RunRewarded(std::string adUnit, std::string placement) {
    (void)placement;
    // One step per second: a RewardSeconds of 3 would show 3, 2, 1 and grant after three seconds.
    // The screen is tested after each wait, because closing it clears countdown_.
    for (int left = RewardSeconds; left > 0; --left) {
        if (!rewardedScreen_) co_return;
        std::string line = Text("house_ad_reward_in");
        // Replaces the three characters of "{0}"; a translation without them is shown unchanged.
        if (auto at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, std::to_string(left));
        countdown_->Content = line;
        co_await Delay(1.0);
    }
    // The loop ends after a wait without testing the screen again, so a close in the last second
    // is caught here.
    if (!rewardedScreen_) co_return;
    countdown_->Content = Text("house_ad_reward_earned");
    collect_->SetActive(true);
    rewardGranted_ = true;
    // The reward is granted when the countdown ends, not when the collect button is pressed, so
    // either button keeps it. This also puts it ahead of Hidden, the order AdsManager::ShowReward
    // depends on.
    Rewarded.RewardReceived.Raise(adUnit, ads::Reward{"reward", 1}, showing_);
}

// Shared by both buttons. The pointers are cleared before Hidden is raised, since the label and
// button went with the screen; a null rewardedScreen_ also tells RunRewarded to stop.
void HouseAdsService::CloseRewarded() {
    if (!rewardedScreen_) return;
    rewardedScreen_->Destroy();
    rewardedScreen_ = nullptr;
    countdown_ = nullptr;
    collect_ = nullptr;
    Rewarded.Hidden.Raise(showing_.AdUnitIdentifier, showing_);
}

} // namespace pg
