/*
 * Builds the library carousel with its two banners and fills the daily one with a picture and a
 * date. CreateLibraryCarousel sets up the clipped root, the content, the banners and the dots,
 * then hands content and dots to a BannerScroller, which finds the banners through IBanner. The
 * layout is fixed at creation, while the daily card stays without text or picture until
 * UpdateDailyImage runs. Taps come back through OnClick: the daily banner forwards them to its
 * ImageView, the other one runs its Action.
 */
#include "menu/Banners.h"

#include "data/daily/DailySearch.h"
#include "data/localization/LocalizationManager.h"
#include "data/localization/LocalizedLabel.h"
#include "data/progress/ProgressManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menu/ImageView.h"
#include "menu/MenuContext.h"
#include "services/analytics/AnalyticsManager.h"

namespace pg {

void DailyBanner::UpdateDailyImage() {
    DateTime today = context_->Clock ? context_->Clock->Now() : DateTime::MinValue();
    // Today's picture, else the newest one before it with its own date: the card is never blank.
    DatedDailyPicture shown;
    // Until progress is ready, shown stays empty and the card falls back to today's date without a
    // picture.
    if (context_->Progress && context_->Progress->Ready())
        shown = NewestDailyPicture(context_->Progress->GetDailyLibrary(), today.Year(), today.Month(), today.Day());
    const bool isToday = shown.Picture && shown.Year == today.Year() && shown.Month == today.Month() && shown.Day == today.Day();
    if (_dateText) {
        // An older picture carries its own date, and the year is added when it differs from
        // today's: a December picture still shown in January gets its year.
        std::string date;
        // The day through the language's own date pattern ("January 4", "4. Januar").
        if (!shown.Picture || isToday)
            date = LocalizationManager::Text("today") + ",\n" +
                   LocalizationManager::Date("date_day_month", "MMMM d", today.Year(), today.Month(), today.Day());
        else if (shown.Year == today.Year())
            date = LocalizationManager::Date("date_day_month", "MMMM d", shown.Year, shown.Month, shown.Day);
        else
            date = LocalizationManager::Date("date_day_month_year", "MMMM d,\ny", shown.Year, shown.Month, shown.Day);
        _dateText->Content = date;
    }
    _imageView->levelStartSource = LevelStartSource::daily;
    _imageView->Init(shown.Picture);
    // Without any daily picture the card keeps its text and gives up the picture's place.
    if (shown.Picture) _imageView->Activate();
    else _imageView->Deactivate();
}

void DailyBanner::OnClick(const std::string& placement) {
    // The click comes first in the condition, so it happens without analytics too, and the event
    // is sent only when InvokeClick returns true.
    if (_imageView->InvokeClick() && context_->Analytics)
        context_->Analytics->SendEvent("app_game_banner_tapped",
                                       analytics::Params{{"banner", std::string("daily")}, {"placement", placement}});
}

DailyBanner& DailyBanner::Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(parent, "dailyBanner");
    // The root fills the content exactly, so position 0 is the visible place and one carousel
    // width to the side is just out of view. The 28 unit margins belong to the card inside, which
    // leaves 56 units between neighbouring cards during a slide.
    root.Rect()->SetAnchors({0, 0}, {1, 1});
    root.Rect()->SetSizeDelta({0, 0});
    GameObject& card = Child(root, "card");
    card.Rect()->Stretch({28, 0}, {28, 0});
    AddPanel(card, theme.Accent, 36).RaycastTarget = false;
    GameObject& text = Child(card, "dateText");
    // The right margin of 420 clears the picture, which is 330 wide and stands 30 from the edge,
    // with 60 units to spare.
    text.Rect()->Stretch({50, 40}, {420, 40});
    ui::Text& date = AddLabel(text, "text", "", 58, theme.AccentText, ui::HAlign::Left);
    date.LineSpacing = 1.15f;
    GameObject& hint = Child(card, "title");
    hint.Rect()->SetAnchors({0, 1}, {1, 1});
    hint.Rect()->SetPivot({0, 1});
    // The width is the card's less 470. Starting 50 from the left, the title ends 420 short of the
    // right edge, in line with the date text.
    hint.Rect()->SetSizeDelta({-470, 70});
    hint.Rect()->SetAnchoredPosition({50, -26});
    AddLocalizedLabel(hint, "text", "daily_title", 36, Color(1, 1, 1, 0.8f), ui::HAlign::Left);
    GameObject& slot = Child(card, "picture");
    slot.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
    slot.Rect()->SetPivot({1, 0.5f});
    slot.Rect()->SetSizeDelta({330, 330});
    slot.Rect()->SetAnchoredPosition({-30, 0});
    ImageView& view = ImageView::Create(slot, context, cache, "imageView");
    view.Object().Rect()->Stretch();
    view.Object().Rect()->SetPivot({0.5f, 0.5f});
    // The banner takes the taps (the carousel tells a tap from a swipe).
    if (auto* button = view.Object().GetComponent<ui::Button>()) button->SetEnabled(false);
    // The component sits on the root, not on the card, because BannerScroller looks for IBanner on
    // the direct children of the content.
    auto& banner = root.AddComponent<DailyBanner>();
    banner.context_ = &context;
    // UpdateDailyImage and OnClick use _imageView without a null check, so a banner has to be made
    // through Create.
    banner._imageView = &view;
    banner._dateText = &date;
    return banner;
}

ActionBanner& ActionBanner::Create(GameObject& parent, const std::string& name, const std::string& titleKey,
                                   const std::string& textKey, Color tint) {
    using namespace widgets;
    GameObject& root = Child(parent, name);
    root.Rect()->SetAnchors({0, 0}, {1, 1});
    root.Rect()->SetSizeDelta({0, 0});
    GameObject& card = Child(root, "card");
    card.Rect()->Stretch({28, 0}, {28, 0});
    AddPanel(card, tint, 36).RaycastTarget = false;
    GameObject& title = Child(card, "title");
    title.Rect()->Stretch({60, 150}, {60, 60});
    AddLocalizedLabel(title, "text", titleKey, 58, colors::White, ui::HAlign::Left);
    GameObject& text = Child(card, "text");
    text.Rect()->Stretch({60, 50}, {60, 200});
    AddLocalizedLabel(text, "text", textKey, 40, Color(1, 1, 1, 0.85f), ui::HAlign::Left);
    // Action is still empty here; until the caller sets it, a tap does nothing.
    return root.AddComponent<ActionBanner>();
}

// Points daily and camera at the new banners for the caller to fill in. The carousel stands still
// until Activate is called on the returned scroller.
BannerScroller& CreateLibraryCarousel(GameObject& parent, MenuContext& context, ThumbnailCache& cache, float height,
                                      DailyBanner*& daily, ActionBanner*& camera) {
    using namespace widgets;
    GameObject& root = Child(parent, "bannerScroller");
    root.Rect()->SetAnchors({0, 1}, {1, 1});
    root.Rect()->SetPivot({0.5f, 1});
    root.Rect()->SetSizeDelta({0, height});
    root.Rect()->SetAnchoredPosition({0, -24});
    // Clips the banners waiting a width away on either side, which would otherwise be drawn beside
    // the carousel.
    root.AddComponent<ui::RectMask>();
    root.AddComponent<ui::Image>().Tint = colors::Clear; // takes presses over the whole carousel
    GameObject& content = Child(root, "content");
    // The 56 units kept free at the bottom hold the row of dots, which is 40 tall.
    content.Rect()->Stretch({0, 56}, {0, 0});
    // Creation order is display order: BannerScroller lists children as they stand, so the daily
    // banner is index 0 and comes first.
    daily = &DailyBanner::Create(content, context, cache);
    camera = &ActionBanner::Create(content, "cameraBanner", "camera_title", "camera_take", Color(0.96f, 0.45f, 0.36f, 1));
    GameObject& dots = Child(root, "dots");
    dots.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    dots.Rect()->SetPivot({0.5f, 0});
    dots.Rect()->SetSizeDelta({200, 40});
    // One dot for each banner above. BannerScroller shows and hides dots but makes none, so
    // another banner needs another dot, and the offsets of -20 and 20 that centre the pair need to
    // change with it.
    for (int i = 0; i < 2; ++i) {
        GameObject& dot = Child(dots, "dot" + std::to_string(i));
        dot.Rect()->SetSizeDelta({22, 22});
        dot.Rect()->SetAnchoredPosition({float(i) * 40 - 20, 0});
        auto& image = dot.AddComponent<ui::Image>();
        image.Sprite = CircleSprite();
        image.RaycastTarget = false;
    }
    auto& scroller = root.AddComponent<BannerScroller>();
    scroller._content = &content;
    scroller._dots = &dots;
    return scroller;
}

} // namespace pg
