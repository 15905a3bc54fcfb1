/*
 * Shows past daily pictures as a calendar, newest month on top, with cell views just for the days
 * in sight. Initialize chooses the day to show and asks for a build; Build waits for a width,
 * spawns a header for each month, sets all heights in UpdatePositions and fills the grid in
 * UpdateVisiblePictures. Later, opening a month runs the last two again, while scrolling runs just
 * the picture pass. Headers, year labels and cells come from pools and are reused, so state left
 * from an earlier use has to be overwritten or cleared. Depth grows downwards, so positions in the
 * content are negative.
 */
#include "menu/DailyScroller.h"
#include "menu/DynamicLibrary.h"

#include "data/localization/LocalizationManager.h"
#include "data/localization/LocalizedLabel.h"
#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"
#include "menu/ImageView.h"
#include "menu/MenuContext.h"
#include "services/ApplicationData.h"
#include "services/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pg {

namespace {

// Expects month from 1 to 12, since it indexes the table unchecked. A century year is a leap year
// when 400 divides it: 2000 has 29 days in February, 1900 has 28.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

Color Mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

} // namespace

// ---- month header ---------------------------------------------------------------------------

void DailyMonthView::ShowState() {
    if (_arrowIcon) _arrowIcon->Content = Active ? "\u25B2" : "\u25BC";
    if (_headerText) _headerText->Tint = Active ? _activeColor : _inactiveColor;
}

// Switches at once and does not raise OnActiveChange, so InitializeAllHeaders can open a month
// without a layout pass for each header; Build does one pass at the end.
void DailyMonthView::SetActive(bool active) {
    if (Active == active) return;
    activeTween_.Kill();
    Active = active;
    // A tween killed half way leaves the arrow partly folded, so its scale is put back.
    if (_arrowIcon) _arrowIcon->Object().Rect()->SetLocalScale({1, 1});
    ShowState();
}

Tween DailyMonthView::SetActiveTween(bool active) {
    if (Active == active) return {};
    activeTween_.Kill();
    Active = active;
    // Raised after Active has changed but before the tween starts: the listener lays the list out
    // from the new state while the arrow is still turning.
    OnActiveChange.Raise();
    TweenManager& tweens = GetWorld().Tweens();
    // Starts from the colour now on screen, so a click during a running change does not make the
    // title jump.
    Color from = _headerText ? _headerText->Tint : _activeColor;
    Color to = active ? _activeColor : _inactiveColor;
    // The arrow turns over (it folds flat, shows its other side and opens again) in 0.2 s while
    // the title takes its colour in 0.1 s.
    bool flipped = false;
    activeTween_ = tweens.FromTo<float>(
        [this, from, to, flipped](const float& t) mutable {
            if (_headerText) _headerText->Tint = Mix(from, to, std::min(1.0f, t * 2));
            if (!_arrowIcon) return;
            // The scale goes 1, 0.5, 0, 0.5, 1 as t goes 0, 0.25, 0.5, 0.75, 1. The glyph is
            // swapped once, on the first step at or past the flat point, where the change is not
            // noticed.
            _arrowIcon->Object().Rect()->SetLocalScale({1, std::abs(1 - 2 * t)});
            if (t >= 0.5f && !flipped) {
                flipped = true;
                _arrowIcon->Content = Active ? "\u25B2" : "\u25BC";
            }
        },
        0.0f, 1.0f, TweenOptions(0.2).Ease(Ease::Linear).Target(this).Owner(Object().Token()));
    activeTween_.OnComplete([this] {
        if (_arrowIcon) _arrowIcon->Object().Rect()->SetLocalScale({1, 1});
        ShowState();
    });
    return activeTween_;
}

void DailyMonthView::SetPosition(float y) {
    positionTween_.Kill();
    // positionInScroll is what UpdateVisiblePictures builds the grid from, so it has to change
    // together with the header's place.
    positionInScroll = y;
    Object().Rect()->SetAnchoredPosition({0, y});
}

Tween DailyMonthView::SetPositionTween(float y) {
    positionTween_.Kill();
    // Takes the target at once, not the moving value: the cells are placed where the grid will end
    // up while the header still travels there for 0.2 s.
    positionInScroll = y;
    RectTransform* rect = Object().Rect();
    positionTween_ = GetWorld().Tweens().To<float>([rect] { return rect->AnchoredPosition().y; },
                                                    [rect](const float& v) { rect->SetAnchoredPosition({0, v}); }, y,
                                                    TweenOptions(0.2).Ease(Ease::InOutCubic).Target(this).Owner(Object().Token()));
    return positionTween_;
}

json::Value DailyMonthView::ScriptValue() const {
    json::Value value = json::Value::object();
    value["expanded"] = Active;
    value["finished"] = finished_;
    value["days"] = daysCount;
    return value;
}

void DailyMonthView::SetCounts(int completed, int full) {
    finished_ = completed;
    if (_counterText) _counterText->Content = std::to_string(completed) + " \u25C6 " + std::to_string(full);
}

void DailyMonthView::SetHeader(int year, int m, bool showYear) {
    if (!_headerText) return;
    // The 1 just completes the date, as the pattern shows month and year. Without the year the
    // name comes from a key such as month_name_3.
    _headerText->Content = showYear ? LocalizationManager::Date("date_month_year", "MMMM y", year, m, 1)
                                    : LocalizationManager::Text("month_name_" + std::to_string(m));
}

void DailyMonthView::OnDisable() {
    // Finishes the tweens instead of leaving them part way, so a header hidden during a turn does
    // not come back with a folded arrow or between two places.
    activeTween_.Complete();
    positionTween_.Complete();
}

void DailyMonthView::OnSpawn() { Object().SetActive(true); }

void DailyMonthView::OnDespawn() {
    // The link is set just for headers that close off a year. Kept in the pool, it would make
    // UpdatePositions move a label that now belongs to another month.
    yearView = nullptr;
    Object().SetActive(false);
}

DailyMonthView& DailyMonthView::Create(GameObject& container) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(container, "monthHeader");
    root.Rect()->SetAnchors({0, 1}, {1, 1});
    root.Rect()->SetPivot({0.5f, 1});
    // The width leaves PictureDelta free on each side. The height is 20 less than the HeaderHeight
    // that UpdatePositions counts, which gives the gap under the header.
    root.Rect()->SetSizeDelta({-2 * DailyScroller::PictureDelta, DailyScroller::HeaderHeight - 20});
    auto& panel = AddPanel(root, theme.Panel, 32);
    GameObject& title = Child(root, "title");
    // The title ends 420 from the right, just where the counter begins: 300 wide, 120 from the
    // edge. Those 120 units hold the arrow, 80 wide and 30 from the edge.
    title.Rect()->Stretch({44, 0}, {420, 0});
    ui::Text& titleText = AddLabel(title, "text", "", 50, theme.Text, ui::HAlign::Left);
    GameObject& counter = Child(root, "counter");
    counter.Rect()->SetAnchors({1, 0}, {1, 1});
    counter.Rect()->SetPivot({1, 0.5f});
    counter.Rect()->SetSizeDelta({300, 0});
    counter.Rect()->SetAnchoredPosition({-120, 0});
    ui::Text& counterText = AddLabel(counter, "text", "", 42, theme.MutedText, ui::HAlign::Right);
    GameObject& arrow = Child(root, "arrow");
    arrow.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
    arrow.Rect()->SetPivot({1, 0.5f});
    arrow.Rect()->SetSizeDelta({80, 80});
    arrow.Rect()->SetAnchoredPosition({-30, 0});
    ui::Text& arrowText = AddLabel(arrow, "text", "\u25BC", 40, theme.Accent);
    auto& view = root.AddComponent<DailyMonthView>();
    view._headerText = &titleText;
    view._counterText = &counterText;
    view._arrowIcon = &arrowText;
    view._activeColor = theme.Accent;
    view._inactiveColor = theme.Text;
    auto& button = root.AddComponent<ui::Button>();
    button.TargetGraphic = &panel;
    button.NormalColor = theme.Panel;
    view._clicker = &button;
    button.OnClick.Add([&view] { view.SetActiveTween(!view.Active); });
    view.ShowState();
    // Stays hidden in the pool until OnSpawn shows it.
    root.SetActive(false);
    return view;
}

// ---- year label -----------------------------------------------------------------------------

void YearView::SetText(const std::string& text) {
    if (_headerText) _headerText->Content = text;
}

float YearView::Height() const { return Object().Rect()->Size().y; }

void YearView::OnSpawn() { Object().SetActive(true); }
void YearView::OnDespawn() { Object().SetActive(false); }

YearView& YearView::Create(GameObject& container) {
    using namespace widgets;
    GameObject& root = Child(container, "yearLabel");
    root.Rect()->SetAnchors({0, 1}, {1, 1});
    root.Rect()->SetPivot({0.5f, 1});
    root.Rect()->SetSizeDelta({0, 90});
    auto& view = root.AddComponent<YearView>();
    view._headerText = &AddLabel(root, "text", "", 60, CurrentTheme().MutedText);
    root.SetActive(false);
    return view;
}

// ---- the scroller ---------------------------------------------------------------------------

const std::vector<DailyMonthView*>& DailyScroller::Headers() const {
    // The function returns a reference, so it needs a lasting empty list for the time before the
    // first Build has made the pools.
    static const std::vector<DailyMonthView*> none;
    return headers_ ? headers_->Active() : none;
}

std::vector<ImageView*> DailyScroller::Cells() const {
    std::vector<ImageView*> cells;
    for (const auto& [key, cell] : activeImages_) cells.push_back(cell);
    return cells;
}

void DailyScroller::Initialize() {
    // dirty_ is cleared at the end of a completed Build, so a call that came before progress was
    // ready, or before there was a width, can simply be repeated.
    if (!dirty_) return;
    current_.reset();
    ProgressManager* progress = context_->Progress;
    if (!progress || !progress->Ready()) return;
    if (context_->App && !context_->App->LastPaintedKeyInThisSession.empty()) {
        DateTime date;
        // The day painted last in this session decides which month opens and where the list
        // scrolls. Without one, the newest month is the one to open.
        if (progress->GetDailyDate(context_->App->LastPaintedKeyInThisSession, date)) current_ = date;
    }
    // Set before the call because Build returns early without a width; LateUpdate then tries again
    // each frame until it goes through.
    pending_ = true;
    Build();
}

void DailyScroller::LateUpdate(float) {
    // A new width (the window resized) lays the calendar out again.
    if (!pending_ && builtWidth_ > 0 && std::abs(Object().Rect()->Size().x - builtWidth_) > 0.5f) pending_ = true;
    if (pending_) Build();
}

void DailyScroller::Build() {
    float width = Object().Rect()->Size().x;
    if (width <= 0.001f) return; // once the scroller has a width
    pending_ = false;
    builtWidth_ = width;
    columns_ = DynamicLibrary::ColumnsFor(width);
    // The step from one cell to the next, gap included. Were PictureDelta 20, a width of 1000 with
    // 4 columns would give 245: cells of 225, and five gaps of 20 counting both edges.
    pictureHeight_ = (width - PictureDelta) / float(columns_);
    if (!cells_) {
        MenuContext& context = *context_;
        ThumbnailCache& cache = *cache_;
        int serial = 0;
        // serial lives inside the mutable lambda, so names run on as the pool grows: dayCell0 to
        // dayCell9 at first, then four more at a time.
        cells_ = std::make_unique<ComponentPool<ImageView>>(10, 4, *poolContainer_, [&context, &cache, serial](GameObject& c) mutable -> ImageView& {
            ImageView& cell = ImageView::Create(c, context, cache, "dayCell" + std::to_string(serial++));
            cell.tab = MenuWindowTabType::Daily;
            return cell;
        });
        headers_ = std::make_unique<ComponentPool<DailyMonthView>>(1, 1, *poolContainer_, &DailyMonthView::Create);
        years_ = std::make_unique<ComponentPool<YearView>>(1, 1, *poolContainer_, &YearView::Create);
    }
    // SpawnHeader subscribes again on each spawn, so the old links go first; otherwise a reused
    // header would run the layout once for every build it has been through.
    headerLinks_.clear();
    cells_->DespawnAll();
    headers_->DespawnAll();
    years_->DespawnAll();
    // Has to be emptied along with the pool, or UpdateVisiblePictures would take despawned cells
    // for visible ones.
    activeImages_.clear();
    InitializeAllHeaders();
    scroll_->StopMovement();
    // The return to the top comes before UpdatePositions, which may scroll on to the day in
    // current_; the other order would undo that.
    content_->Rect()->SetAnchoredPosition({0, 0});
    UpdatePositions(true);
    UpdateVisiblePictures();
    dirty_ = false;
}

void DailyScroller::InitializeAllHeaders() {
    DateTime today = context_->Clock ? context_->Clock->Now() : DateTime::MinValue();
    // The months up to this one; once the calendar has ended, up to its last month (shown whole).
    int lastYear = today.Year(), lastMonth = today.Month();
    const auto& calendar = context_->Progress->GetDailyLibrary().Monthly();
    // Looks from the newest month back to the first that has pictures, and that one decides. If it
    // lies before this month the calendar has ended there; otherwise the list runs up to today's
    // month.
    for (auto it = calendar.rbegin(); it != calendar.rend(); ++it) {
        if (it->second.daily.empty()) continue;
        if (it->first < DailyLibrary::MonthNumber(today.Year(), today.Month())) {
            lastYear = it->second.year;
            lastMonth = it->second.month;
        }
        break;
    }
    const bool ended = lastYear != today.Year() || lastMonth != today.Month();
    int runningYear = FirstYear;
    for (int year = FirstYear, month = FirstMonth; year < lastYear || (year == lastYear && month <= lastMonth);) {
        bool current = year == lastYear && month == lastMonth;
        bool expanded = current_ ? (current_->Year() == year && current_->Month() == month) : current;
        // The running month stops at yesterday: on the 15th it lists 14 days. On the 1st it has
        // none and gets no header.
        int days = current && !ended ? today.Day() - 1 : DaysInMonth(year, month);
        if (days > 0) {
            DailyMonthView& header = SpawnHeader(year, month, days, false);
            // Set for closed months too, because a header from the pool still has the Active of
            // its last use.
            header.SetActive(expanded);
            // Months are spawned oldest first but shown newest first. The first month of a new
            // year therefore carries the label of the year before, which stands below it: January
            // 2021 holds the label 2020, right above December 2020.
            if (year != runningYear) {
                YearView& label = years_->Spawn();
                label.Object().SetParent(content_);
                header.yearView = &label.Object();
                label.SetText(std::to_string(runningYear));
                runningYear = year;
            }
        }
        if (++month > 12) month = 1, ++year;
    }
}

// Uses context_->Progress without a check; Initialize makes sure it is ready before asking for a
// build.
DailyMonthView& DailyScroller::SpawnHeader(int year, int month, int days, bool showYear) {
    DailyMonthView& header = headers_->Spawn();
    header.Object().SetParent(content_);
    header.SetHeader(year, month, showYear);
    int finished = 0;
    ProgressManager* progress = context_->Progress;
    const DailyMonthPictures* pictures = nullptr;
    auto found = progress->GetDailyLibrary().Monthly().find(DailyLibrary::MonthNumber(year, month));
    if (found != progress->GetDailyLibrary().Monthly().end()) pictures = &found->second;
    // Counts finished pictures among the listed days alone, so the first number cannot exceed the
    // second. A month missing from the library counts 0.
    for (int day = 1; pictures && day <= days; ++day)
        if (ImageInfoPtr info = pictures->Get(day); info && progress->IsFinished(info)) ++finished;
    header.SetCounts(finished, days);
    header.year = year;
    header.month = month;
    header.daysCount = days;
    headerLinks_.emplace_back(header.OnActiveChange.Add([this] {
        // Positions come first, because the picture pass reads positionInScroll and Active to
        // decide which cells are in sight.
        UpdatePositions(false);
        UpdateShadow();
        UpdateVisiblePictures();
    }));
    return header;
}

void DailyScroller::UpdatePositions(bool fast) {
    if (!headers_) return;
    const std::vector<DailyMonthView*>& headers = headers_->Active();
    float a = Edge;
    // Runs backwards through the spawn order, which puts the newest month on top. a is the depth
    // reached so far.
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        DailyMonthView& header = **it;
        if (fast) header.SetPosition(-a);
        else header.SetPositionTween(-a);
        a += HeaderHeight;
        if (header.Active) {
            if (current_) {
                // Days run downwards, so with 31 days and 4 columns day 20 is index 11, in row 2.
                // Scrolling to the header's top plus two rows leaves that row one HeaderHeight
                // below the upper edge.
                ChangeScrollPosition(a - HeaderHeight + pictureHeight_ * float((header.daysCount - current_->Day()) / columns_));
                // Used once, so that opening a month later does not pull the list back to this
                // day.
                current_.reset();
            }
            // Rounds the rows up: 31 days in 4 columns make (31 + 3) / 4 = 8. The last row needs
            // no gap below it, so PictureDelta is taken off and AfterGrid follows instead.
            a += pictureHeight_ * float((header.daysCount + columns_ - 1) / columns_) - PictureDelta;
            a += AfterGrid;
        }
        if (header.yearView) {
            header.yearView->Rect()->SetAnchoredPosition({0, -a});
            a += header.yearView->Rect()->Size().y + AfterLabel;
        }
    }
    content_->Rect()->SetSizeDelta({0, a + Edge});
}

void DailyScroller::UpdateVisiblePictures() {
    if (!headers_ || pictureHeight_ <= 0) return;
    float s = content_->Rect()->AnchoredPosition().y;
    float h = Object().Rect()->Size().y;
    // Every shown cell is first assumed to leave; the loop strikes out those still in sight, and
    // what remains goes back to the pool at the end.
    for (const auto& [key, cell] : activeImages_) deactiveImages_.insert(key);
    ProgressManager* progress = context_->Progress;
    float side = pictureHeight_ - PictureDelta;
    for (auto it = headers_->Active().rbegin(); it != headers_->Active().rend(); ++it) {
        DailyMonthView& header = **it;
        if (!header.Active) continue;
        const DailyMonthPictures* pictures = nullptr;
        auto found = progress->GetDailyLibrary().Monthly().find(DailyLibrary::MonthNumber(header.year, header.month));
        if (found != progress->GetDailyLibrary().Monthly().end()) pictures = &found->second;
        for (int i = 0; i < header.daysCount; ++i) {
            int day = header.daysCount - i;
            float x = pictureHeight_ * (float(i % columns_) - float(columns_ - 1) / 2);
            float y = header.positionInScroll - HeaderHeight - pictureHeight_ * float(i / columns_);
            // The view reaches from -s down to -s - h, and a cell from y down to y -
            // pictureHeight_. With s 500 and a step of 250, a cell at -300 ends at -550 and is
            // kept, while one at -250 ends at -500, just out of sight.
            if (!(-s - h < y && -s > y - pictureHeight_)) continue;
            // Equals day + 40 * month + 480 * year. Days stay below 40 and twelve months fill 480,
            // so no two dates share a key: 31 December gives 511 above the year's base, the next 1
            // January 521. It does not depend on the layout, so a cell keeps its key when months
            // open or close.
            int key = header.daysCount + 480 * header.year + 40 * header.month - i;
            auto active = activeImages_.find(key);
            if (active != activeImages_.end()) {
                deactiveImages_.erase(key);
                // A cell already shown is just moved; Init is not run on it again.
                active->second->Object().Rect()->SetAnchoredPosition({x, y});
                continue;
            }
            ImageInfoPtr picture = pictures ? pictures->Get(day) : nullptr;
            // The day still gets a cell, with a null picture, so the grid has no hole. Cells
            // already shown skip this branch, so the message comes when a cell is spawned, not on
            // every scroll step.
            if (!picture) {
                char text[96];
                std::snprintf(text, sizeof text, "[daily] no daily picture for %04d-%02d-%02d", header.year, header.month, day);
                Log::Error(text);
            }
            ImageView& cell = cells_->Spawn();
            // The pool container is inactive, so a cell has to move under the content to be seen;
            // it is moved back before Despawn.
            cell.Object().SetParent(content_);
            activeImages_[key] = &cell;
            cell.Init(picture);
            cell.Object().Rect()->SetAnchoredPosition({x, y});
            cell.Activate();
            cell.SetDailyNumber(day);
            cell.Object().Rect()->SetSizeDelta({side, side});
        }
    }
    for (int key : deactiveImages_) {
        auto it = activeImages_.find(key);
        if (it == activeImages_.end()) continue;
        ImageView* cell = it->second;
        cell->Object().SetParent(poolContainer_);
        cells_->Despawn(*cell);
        activeImages_.erase(it);
    }
    deactiveImages_.clear();
}

void DailyScroller::ChangeScrollPosition(float position) {
    float most = std::max(0.0f, content_->Rect()->SizeDelta().y - Object().Rect()->Size().y);
    // The upper bound is never below position, so just negative values are changed.
    // UpdatePositions calls this before it has set the content's new height, and the old height
    // must not cut the target short.
    content_->Rect()->SetAnchoredPosition({0, std::clamp(position, 0.0f, std::max(most, position))});
    scroll_->StopMovement();
    UpdateShadow();
    UpdateVisiblePictures();
}

void DailyScroller::UpdateShadow() {
    if (!_bannerShadow) return;
    if (auto* image = _bannerShadow->GetComponent<ui::Image>()) {
        // The shadow fades in over the first 30 units of scrolling: at 15 alpha is 0.5, and the
        // tint gets 0.04.
        float alpha = std::clamp(content_->Rect()->AnchoredPosition().y / 30, 0.0f, 1.0f);
        image->Tint.a = 0.08f * alpha;
    }
}

DailyScroller& DailyScroller::Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache) {
    using namespace widgets;
    ui::ScrollArea& scroll = AddVerticalScroll(parent, "dailyScroller");
    GameObject& root = scroll.Object();
    GameObject& content = *scroll.Content;
    GameObject& pool = Child(root, "pool");
    pool.SetActive(false);
    GameObject& shadow = Child(root, "shadow");
    shadow.Rect()->SetAnchors({0, 1}, {1, 1});
    shadow.Rect()->SetPivot({0.5f, 1});
    shadow.Rect()->SetSizeDelta({0, 6});
    AddPanel(shadow, Color(0.05f, 0.1f, 0.25f, 0), 0).RaycastTarget = false;
    auto& scroller = root.AddComponent<DailyScroller>();
    scroller.context_ = &context;
    scroller.cache_ = &cache;
    scroller.scroll_ = &scroll;
    scroller.content_ = &content;
    scroller.poolContainer_ = &pool;
    scroller._bannerShadow = &shadow;
    // Scrolling changes no heights, so UpdatePositions is not needed here.
    scroll.OnValueChanged.Add([&scroller](Vec2) {
        scroller.UpdateShadow();
        scroller.UpdateVisiblePictures();
    });
    return scroller;
}

// ---- badge ----------------------------------------------------------------------------------

DailyBadge& DailyBadge::Create(ui::Button& button, bool shown, std::string name) {
    using namespace widgets;
    GameObject& dot = Child(button.Object(), std::move(name));
    dot.Rect()->SetAnchors({0.5f, 1}, {0.5f, 1});
    dot.Rect()->SetPivot({0.5f, 0.5f});
    dot.Rect()->SetSizeDelta({30, 30});
    dot.Rect()->SetAnchoredPosition({72, -22});
    auto& image = dot.AddComponent<ui::Image>();
    image.Sprite = CircleSprite();
    image.Tint = Color(0.96f, 0.33f, 0.45f, 1);
    // Lets a press on the dot through to the button beneath.
    image.RaycastTarget = false;
    auto& badge = dot.AddComponent<DailyBadge>();
    badge._badgeObject = &dot;
    dot.SetActive(shown);
    // The first press of the button hides the dot; later presses change nothing. The badge keeps
    // the link in click_.
    badge.click_ = button.OnClick.Add([&dot] { dot.SetActive(false); });
    return badge;
}

} // namespace pg
