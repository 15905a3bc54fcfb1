/*
 * Builds the main menu with its four tabs and keeps their lists in step with the library, the
 * progress and the chosen sub-tabs. Create makes the object tree once and wires the buttons; a tap
 * then runs through SelectTab, which hides the old tab and passes the new one to ShowTab, and that
 * calls Refresh before it reports the tab as shown. Lists are rebuilt lazily: a change marks the
 * tabs Dirty, and Refresh does the work at once for a tab on screen, or else when the tab next
 * shows. current_, hasTab_ and the two sub-tab fields are the shared state, so they have to be set
 * before Refresh and UpdateButtons read them.
 */
#include "menu/MenuWindow.h"

#include "engine/scene/RectTransform.h"
#include "services/seams/AdsService.h"

#include "data/localization/LocalizationManager.h"
#include "data/localization/LocalizedLabel.h"
#include "data/progress/ProgressManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menu/Banners.h"
#include "menu/DailyScroller.h"
#include "menu/DynamicLibrary.h"
#include "menu/ImageView.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"
#include "services/seams/AudioService.h"
#include "services/seams/NotificationService.h"
#include "services/windows/WindowManager.h"
#include "services/ui/Widgets.h"
#include "engine/ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {
// kHeader and kTabBar size the two bars and are also the insets of the tabs' area, so changing one
// here keeps both in step.
constexpr float kHeader = 170;
constexpr float kTabBar = 190;
constexpr float kSubtabs = 120;
constexpr float kCarousel = 500;
// Space the daily list leaves above itself. The banner in it is 40 lower: 380 high and 24 down, it
// ends at 404, which leaves 16 before the list.
constexpr float kDailyBanner = 420;
} // namespace

// The result points into tabs_, so a change made through it changes the tab itself. It is null
// when no tab has the type, and callers take that as nothing to do.
MenuWindow::Tab* MenuWindow::Find(MenuWindowTabType type) {
    for (Tab& t : tabs_)
        if (t.Type == type) return &t;
    return nullptr;
}

// My Works has two grids and the sub-tab decides which one counts. The Daily tab is given no grid
// in Create, so callers must be ready for null.
DynamicLibrary* MenuWindow::CurrentGrid() const {
    for (const Tab& t : tabs_)
        if (t.Type == current_)
            return t.Type == MenuWindowTabType::MyWorks && worksSubtab_ == MyWorksSubtabType::Finished ? finishedGrid_ : t.Grid;
    return nullptr;
}

// Passing false means this is not a tap: no camera tap event is sent, and choosing the tab already
// open does not scroll it to the top.
void MenuWindow::Init(MenuWindowTabType tab) { SelectTab(tab, false); }

// screen_ is written by ShowTab, so this goes to the tab shown last; if that is still the current
// one, SelectTab returns without doing anything.
void MenuWindow::OpenHomeTab() { SelectTab(screen_, false); }

// Derives the look of all the buttons from current_, librarySubtab_ and worksSubtab_ and changes
// none of them. It can be run at any time, but has to run after one of the three changes.
void MenuWindow::UpdateButtons() {
    using T = ChangeableElementType;
    const widgets::Theme& theme = widgets::CurrentTheme();
    for (Tab& t : tabs_) {
        if (!t.Button) continue;
        bool active = t.Type == current_;
        if (t.IconNormal) t.IconNormal->SetActive(!active);
        if (t.IconHighlighted) t.IconHighlighted->SetActive(active);
        if (t.LabelColor) {
            T type = active ? T::MenuTabBarHighlightedText : T::MenuTabBarNormalText;
            // This loop visits all tabs on each selection, so ChangeType is called just for the
            // labels whose state really switched.
            if (t.LabelColor->ElementType() != type) t.LabelColor->ChangeType(type);
        }
    }
    for (int i = 0; i < 2; ++i) {
        ui::Button* b = libraryButtons_[std::size_t(i)];
        if (!b) continue;
        // The index is compared with the enum's number, so the order of the buttons made in Create
        // has to match the order of LibrarySubtab.
        bool active = i == int(librarySubtab_);
        if (GameObject* label = b->Object().FindChild("label"))
            if (auto* text = label->GetComponent<ui::Text>()) text->Tint = active ? theme.Accent : theme.MutedText;
    }
    for (int i = 0; i < 2; ++i) {
        if (!worksButtons_[std::size_t(i)]) continue;
        // Index 0 is the "in progress" half. With Finished chosen, i = 0 gives true == false, so
        // inactive, and i = 1 gives false == false, so active.
        bool active = (i == 0) == (worksSubtab_ == MyWorksSubtabType::InProgress);
        // The highlighted foreground sprite shows on the chosen half only.
        worksButtons_[std::size_t(i)]->NormalColor = active ? colors::White : colors::Clear;
        // The half that is not chosen has a clear normal colour, so a faint black is what makes a
        // press on it visible.
        worksButtons_[std::size_t(i)]->PressedColor = active ? Color(0.9f, 0.9f, 0.9f, 1) : Color(0, 0, 0, 0.05f);
        // Each half carries two labels, one in the skin's normal colour and one white, and exactly
        // one of them is shown.
        if (worksLabels_[std::size_t(i)]) worksLabels_[std::size_t(i)]->SetActive(!active);
        if (worksLabelsOn_[std::size_t(i)]) worksLabelsOn_[std::size_t(i)]->SetActive(active);
    }
}

// Changes nothing when the type has no tab. The old tab is hidden while current_ still names it;
// only then is current_ moved on, because Refresh, CurrentGrid and UpdateButtons all work from it.
void MenuWindow::SelectTab(MenuWindowTabType type, bool byButton) {
    Tab* tab = Find(type);
    if (!tab) return;
    // hasTab_ is needed beside current_, which holds some value even before a tab was chosen;
    // without it the first selection of that very tab would be taken for a repeat and show
    // nothing.
    if (hasTab_ && current_ == type) {
        // A second tap on the open tab means "back to the top". A call from code leaves the scroll
        // position alone.
        if (byButton) {
            if (DynamicLibrary* grid = CurrentGrid()) grid->MoveToTop();
            if (type == MenuWindowTabType::Daily && dailyScroller_) dailyScroller_->MoveToTop();
            PlaceLibraryHeader();
        }
        return;
    }
    // Sent after the repeat check above, so tapping the camera tab while it is open is not counted
    // again.
    if (byButton && type == MenuWindowTabType::Camera && context_.Analytics) context_.Analytics->SendEvent("app_camera_tap");
    if (Tab* old = hasTab_ ? Find(current_) : nullptr) {
        old->Root->SetActive(false);
        // The carousel runs only while its tab shows; ShowTab activates it again when the player
        // returns to the library.
        if (old->Type == MenuWindowTabType::Library && banners_) banners_->Deactivate();
    }
    current_ = type;
    hasTab_ = true;
    if (title_) title_->Content = LocalizationManager::Text(tab->TitleKey);
    ShowTab(*tab);
    UpdateButtons();
}

// Runs on a tab change and again each time the menu is activated, so its steps have to stand being
// repeated on a tab that is already showing.
void MenuWindow::ShowTab(Tab& tab) {
    tab.Root->SetActive(true);
    Refresh(tab);
    AnalyticsManager* analytics = context_.Analytics;
    switch (tab.Type) {
    case MenuWindowTabType::Library:
        screen_ = MenuWindowTabType::Library;
        // Refresh updates this banner too, but only for a dirty tab; this call covers the tab
        // whose list was still up to date.
        if (dailyBanner_) dailyBanner_->UpdateDailyImage();
        if (banners_) banners_->Activate();
        PlaceLibraryHeader();
        // The reason has to be read before MenuPlacement is overwritten below. Coming from My
        // Works it still holds myworks; with the steps swapped the library would name itself as
        // the reason.
        if (analytics)
            analytics->SendEvent("app_game_library_shown",
                                 analytics::Params{{"reason", std::string(PlacementName(MenuPlacement()))},
                                                   {"themes", context_.Remote ? context_.Remote->GetValueInt(RemoteConfigs::app_thems) : 0}});
        MenuPlacement() = Placement::library;
        break;
    case MenuWindowTabType::MyWorks:
        screen_ = MenuWindowTabType::MyWorks;
        MenuPlacement() = Placement::myworks;
        break;
    case MenuWindowTabType::Daily:
        screen_ = MenuWindowTabType::Daily;
        if (dailyTabBanner_) dailyTabBanner_->UpdateDailyImage();
        // Called for a clean tab as well, since Refresh returns early there and would leave the
        // scroller untouched.
        if (dailyScroller_) dailyScroller_->Initialize();
        if (analytics)
            analytics->SendEvent("app_game_daily_shown", analytics::Params{{"reason", std::string(PlacementName(MenuPlacement()))}});
        MenuPlacement() = Placement::daily;
        break;
    // The camera tab ends up here. It sends no shown event and leaves MenuPlacement alone, so
    // going from My Works to the camera and on to the library still reports myworks as the reason.
    default:
        screen_ = tab.Type;
        break;
    }
}

// Both halves share one tab and one Dirty flag, so the flag is forced on here; otherwise Refresh
// would return early and the grids would not be swapped.
void MenuWindow::SelectWorksSubtab(MyWorksSubtabType type) {
    if (worksSubtab_ == type) {
        if (DynamicLibrary* grid = CurrentGrid()) grid->MoveToTop();
        return;
    }
    worksSubtab_ = type;
    if (Tab* works = Find(MenuWindowTabType::MyWorks)) {
        works->Dirty = true;
        // If another tab is open the flag simply stays set, and the list is built when My Works is
        // next shown.
        if (current_ == MenuWindowTabType::MyWorks) Refresh(*works);
    }
    UpdateButtons();
}

void MenuWindow::SelectLibrarySubtab(LibrarySubtab subtab) {
    if (librarySubtab_ == subtab) {
        // Only the All list is scrolled back, as the bonuses grid is empty. The header is placed
        // again afterwards because its position follows the list's.
        if (subtab == LibrarySubtab::All)
            if (Tab* library = Find(MenuWindowTabType::Library)) library->Grid->MoveToTop();
        PlaceLibraryHeader();
        return;
    }
    librarySubtab_ = subtab;
    if (Tab* library = Find(MenuWindowTabType::Library)) {
        library->Dirty = true;
        if (current_ == MenuWindowTabType::Library) Refresh(*library);
    }
    if (underline_ && libraryButtons_[0]) {
        // The bar slides under the chosen title.
        RectTransform* bar = underline_->Rect();
        // The button's own x can serve as the target because bar and button are both anchored to
        // the middle of the same parent: -200 for All, 200 for Bonuses.
        float to = libraryButtons_[std::size_t(subtab)]->Object().Rect()->AnchoredPosition().x;
        // The setter passes the current y through, so the slide changes x alone and the bar keeps
        // the height it got in Create.
        GetWorld().Tweens().To<float>([bar] { return bar->AnchoredPosition().x; },
                                      [bar](const float& x) { bar->SetAnchoredPosition({x, bar->AnchoredPosition().y}); }, to,
                                      TweenOptions(0.3).Target(bar).Owner(Object().Token()));
    }
    UpdateButtons();
}

// Needs the grid's content, whose scroll position it reads. Without a header, a library tab or
// that content it does nothing, so it may be called at any stage.
void MenuWindow::PlaceLibraryHeader() {
    Tab* library = Find(MenuWindowTabType::Library);
    if (!libraryHeader_ || !library || !library->Grid->Content()) return;
    float a = library->Grid->Content()->Rect()->AnchoredPosition().y;
    // The header rides on the list until it reaches the top edge and then stays. With
    // libraryHeaderTop_ at 536, a scroll of 0 puts it at -536, 200 at -336, and 536 or more at 0.
    // A list pulled down by 50 takes it along to -586.
    libraryHeader_->Rect()->SetAnchoredPosition({0, -std::max(0.0f, libraryHeaderTop_ - a)});
}

void MenuWindow::MoveAllToTop() {
    for (Tab& t : tabs_)
        if (t.Grid) t.Grid->MoveToTop();
    // This grid belongs to My Works but is not in tabs_, so the loop above misses it.
    if (finishedGrid_) finishedGrid_->MoveToTop();
    if (dailyScroller_) dailyScroller_->MoveToTop();
    PlaceLibraryHeader();
}

// Rebuilds one tab's list from the progress data. It does nothing for a clean tab, so callers may
// call it freely, and must set Dirty first when they want a rebuild.
void MenuWindow::Refresh(Tab& tab) {
    if (!tab.Dirty) return;
    ProgressManager* progress = context_.Progress;
    // Returning before Dirty is cleared keeps the request alive: once the progress is ready, the
    // next call fills the list.
    if (!progress || !progress->Ready()) return;
    // Cleared before the list is built, so a change reported in the middle of the work sets the
    // flag again and is not lost.
    tab.Dirty = false;
    std::vector<std::string> fresh = progress->GetNewImagesList();
    std::set<std::string> newKeys(fresh.begin(), fresh.end());
    ImageList list;
    switch (tab.Type) {
    case MenuWindowTabType::Library: {
        // Only the All sub-tab collects pictures, and it leaves out daily and user-made ones,
        // which belong to the Daily and Camera tabs.
        bool all = librarySubtab_ == LibrarySubtab::All;
        bool unfinished = false;
        // The bonuses sub-tab has no list of its own: its grid stays empty and says so.
        if (all)
            for (const ImageInfoPtr& info : progress->GetAllImages())
                if (!info->daily && !info->UserCreated) {
                    list.push_back(info);
                    // One unfinished picture decides it, and after the first IsFinished is not
                    // asked again. With everything finished, or with no pictures, start below
                    // stays empty.
                    unfinished = unfinished || !progress->IsFinished(info);
                }
        // Back at the picture played last, while there is something left to paint.
        std::string start = unfinished && context_.App ? context_.App->LastPaintedKeyInThisSession : std::string();
        tab.Grid->SetNewImagesHasSet(std::move(newKeys));
        // Has to come before the next line, which moves the list away. The text speaks of bonuses,
        // so it stays hidden on the All sub-tab even when that list is empty.
        if (tab.Empty) tab.Empty->SetActive(!all && list.empty());
        tab.Grid->Initialize(std::move(list), LevelStartSource::main, std::move(start), all);
        if (dailyBanner_) dailyBanner_->UpdateDailyImage();
        PlaceLibraryHeader();
        break;
    }
    case MenuWindowTabType::MyWorks: {
        bool inProgress = worksSubtab_ == MyWorksSubtabType::InProgress;
        if (inProgress) {
            std::vector<std::pair<std::int64_t, ImageInfoPtr>> dated;
            // Loading a record may take its picture out of the list (a damaged file), so walk a copy.
            for (const ImageInfoPtr& info : progress->GetInProgressImages().ToList()) {
                // A picture without a record gets date 0 and so sinks to the end of the list.
                ImageProgressPtr record = progress->GetImageProgressData(info->Key);
                dated.emplace_back(record ? record->DateChange : 0, info);
            }
            // Newest first, and pictures with equal dates keep the order they came in. Dates 5, 9,
            // 0, 9 give the second, the fourth, the first and then the third picture.
            std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // A key that is listed twice gets one cell, at the place of its first entry in the
            // sorted order.
            std::set<std::string> seen;
            for (auto& [date, info] : dated)
                if (seen.insert(info->Key).second) list.push_back(info);
        } else {
            // Finished pictures are not sorted here; they keep the order in which the progress
            // manager returns them.
            for (const ImageInfoPtr& info : progress->GetFinishedImages()) list.push_back(info);
        }
        // The two grids lie on the same spot, so exactly one of them may be active.
        tab.Grid->Object().SetActive(inProgress);
        finishedGrid_->Object().SetActive(!inProgress);
        DynamicLibrary* grid = inProgress ? tab.Grid : finishedGrid_;
        // Only the grid of started pictures is given the "new" marks.
        if (inProgress) grid->SetNewImagesHasSet(std::move(newKeys));
        // Read before the list is moved into the grid below. The same text serves both halves.
        tab.Empty->SetActive(list.empty());
        grid->Initialize(std::move(list), LevelStartSource::main);
        break;
    }
    // The scroller is not handed the list or the new keys. It has a dirty mark of its own, which
    // the change handler in Create sets together with the tab's.
    case MenuWindowTabType::Daily:
        if (dailyTabBanner_) dailyTabBanner_->UpdateDailyImage();
        if (dailyScroller_) dailyScroller_->Initialize();
        break;
    case MenuWindowTabType::Camera: {
        for (const ImageInfoPtr& info : progress->GetUserCreatedImageInfosList()) list.push_back(info);
        // Newest first; the first cell's place belongs to the entry button.
        tab.Grid->Initialize(std::move(list), LevelStartSource::main, {}, true, true);
        if (createButton_) {
            // The tile needs a picture flow that exists and says it is available; this is asked
            // again at each rebuild.
            createButton_->Object().SetActive(context_.CreatePicture && context_.CreatePicture->Available());
            // The grid may not know its cell size yet, so the tile is placed by a routine that
            // waits for it.
            StartRoutine(cameraButtonLayout_, PlaceCreateButton(*tab.Grid));
        }
        break;
    }
    default: break;
    }
}

// The grid is held by reference across the wait, so it must outlive the routine. Waiting for a
// positive cell size matters: at size 0 the tile's width would come out as minus Spacing.
Task<> MenuWindow::PlaceCreateButton(DynamicLibrary& grid) {
    co_await WaitUntil([&grid] { return grid.Inited() && grid.CellSize() > 0; });
    PlaceCreateButtonNow(grid);
}

// Needs createButton_ to be set and the grid to be laid out, which its callers see to. With a cell
// of 300 and a Spacing of 20, say, the tile becomes 280 by 280. Only x is taken from the grid; y
// stays as Create set it.
void MenuWindow::PlaceCreateButtonNow(DynamicLibrary& grid) {
    const float cell = grid.CellSize();
    RectTransform* rect = createButton_->Object().Rect();
    rect->SetSizeDelta({cell - DynamicLibrary::Spacing, cell - DynamicLibrary::Spacing});
    rect->SetAnchoredPosition({grid.SlotX(0), rect->AnchoredPosition().y});
}

// The tile is moved only when its width is more than half a unit off what the grid would give now,
// so rounding does not cause a new placement on each frame.
void MenuWindow::Update(float) {
    // A grid laid out again at a new width: the camera tab's tile keeps the first cell's place and
    // the library's sub-tab bar its place over the scrolled list.
    if (createButton_ && createButton_->Object().ActiveSelf())
        if (Tab* camera = Find(MenuWindowTabType::Camera); camera && camera->Grid->Inited() &&
                                                           std::abs(createButton_->Object().Rect()->SizeDelta().x -
                                                                    (camera->Grid->CellSize() - DynamicLibrary::Spacing)) > 0.5f)
            PlaceCreateButtonNow(*camera->Grid);
    // The scroll handler also does this, but a new layout can move the content without a scroll,
    // so the position is taken again on each update.
    if (hasTab_ && current_ == MenuWindowTabType::Library) PlaceLibraryHeader();
    // A tab chosen before the localisation arrived shows its key until then.
    if (title_ && hasTab_ && LocalizationManager::Instance())
        if (Tab* t = Find(current_); t && title_->Content == t->TitleKey) title_->Content = LocalizationManager::Text(t->TitleKey);
}

void MenuWindow::OnActivate(bool silent) {
    (void)silent;
    if (context_.App) {
        int session = context_.App->SessionIndex.Value();
        // A negative index means no session has been seen yet, so the first activation does not
        // scroll. It runs before ShowTab, whose refresh may take the library to the picture played
        // last; the other way round that position would be lost.
        if (lastSessionIndex_ >= 0 && lastSessionIndex_ != session) MoveAllToTop();
        lastSessionIndex_ = session;
    }
    // Showing the menu again shows its tab again: its list is brought up to date and its shown
    // event tells where the player came back from.
    if (Tab* t = hasTab_ ? Find(current_) : nullptr) ShowTab(*t);
    WindowManager* windows = Manager();
    // The steps below touch the skin and may ask the player for a permission, so they wait until
    // no other window lies on top.
    if (!windows || windows->TopWindow() != this) return;
    if (context_.App && context_.Remote) context_.App->UpdateABTestSkin(*context_.Remote);
    if (context_.App && !context_.App->NotifPermissionRequested.Value()) {
        // Stored before the request is made, so later activations skip it whatever the player
        // answered.
        context_.App->NotifPermissionRequested.Set(true);
        if (context_.Notifications) context_.Notifications->RequestPermission();
    }
}

// Stricter than being active: a menu lying under another window still has active objects but does
// not count as on screen. The change handlers in Create rely on this to put off their work.
bool MenuWindow::OnScreen() const {
    WindowManager* windows = Manager();
    return State() == WindowState::Active && Object().ActiveInHierarchy() && windows && windows->TopWindow() == this;
}

// Both fades work on the CanvasGroup that Create puts on the root.
Task<> MenuWindow::CustomShow() { co_await widgets::Fade(Object().GetComponent<ui::CanvasGroup>(), 0, 1, 0.2f); }

// The fade is awaited before the window is switched off; the other way round it would vanish at
// once.
Task<> MenuWindow::CustomHide() {
    co_await widgets::Fade(Object().GetComponent<ui::CanvasGroup>(), 1, 0, 0.2f);
    DeactivateFull();
}

// Describes the visible menu for scripts, and gives null while the window is inactive or hidden,
// so a caller can tell that from a menu with no cells.
json::Value MenuWindow::ScriptState() const {
    if (State() != WindowState::Active || !Object().ActiveInHierarchy()) return nullptr;
    json::Value state = json::Value::object();
    state["tab"] = MenuWindowTabTypeName(current_);
    json::Value cells = json::Value::array();
    GameObject* viewport = nullptr;
    std::vector<ImageView*> shown;
    // The Daily tab has no grid and so falls through to its scroller. With neither, viewport stays
    // null and the cell list stays empty.
    if (DynamicLibrary* grid = CurrentGrid()) {
        viewport = &grid->Object();
        shown = grid->Cells();
    } else if (current_ == MenuWindowTabType::Daily && dailyScroller_) {
        viewport = &dailyScroller_->Object();
        shown = dailyScroller_->Cells();
    }
    if (viewport) {
        Rect view = viewport->Rect()->WorldRect();
        Vec2 screen = GetWorld().ScreenSize();
        for (ImageView* cell : shown) {
            // A cell that is hidden or has no picture assigned has nothing to report.
            if (!cell->Object().ActiveInHierarchy() || !cell->Info()) continue;
            // Only the part inside the list counts: a cell scrolled out is dropped, and one half
            // visible reports its visible half. On a screen 1920 high, a part from y 1500 to 1800
            // gets top 120 and height 300.
            Rect r = cell->Object().Rect()->WorldRect().Intersect(view);
            if (r.Empty()) continue;
            json::Value c = json::Value::object();
            c["key"] = cell->Info()->Key;
            // Window pixels, origin top left (the screen has the origin bottom left).
            c["rect"] = json::Value::array({std::lround(r.Min.x), std::lround(screen.y - r.Max.y),
                                            std::lround(r.Max.x - r.Min.x), std::lround(r.Max.y - r.Min.y)});
            c["progress"] = cell->Progress();
            c["done"] = cell->DoneShown();
            cells.push_back(std::move(c));
        }
    }
    state["cells"] = std::move(cells);
    state["thumbnails"] = cache_ ? cache_->Size() : 0;
    return state;
}

// Builds the window in one pass and returns it with its lists unfilled. The handlers hold the
// window by reference, so it must stay where it is for as long as they can be called.
MenuWindow& MenuWindow::Create(GameObject& parent, MenuContext context) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(parent, "library_window");
    root.Rect()->Stretch();
    root.AddComponent<ui::CanvasGroup>();
    using T = ChangeableElementType;
    auto& background = root.AddComponent<ui::Image>();
    root.AddComponent<SkinChangeableSpriteElement>().Bind(T::Background, &background);
    auto& window = root.AddComponent<MenuWindow>();
    // The advertising banner's space at the bottom, given back while the player is ad-free. It
    // wears the tab bar's look, so a banner that has not come (or never comes) leaves no hole.
    if (IAdsService* ads = context.Ads) {
        RectTransform* rect = root.Rect();
        GameObject& space = Child(root, "bannerSpace");
        RectTransform* spaceRect = space.Rect();
        spaceRect->SetAnchors({0, 0}, {1, 0});
        auto& spaceImage = space.AddComponent<ui::Image>();
        spaceImage.RaycastTarget = false;
        space.AddComponent<SkinChangeableSpriteElement>().Bind(T::MenuTabBarBackground, &spaceImage);
        space.AddComponent<SkinChangeableColorElement>().Bind(T::MenuTabBarBackground, &spaceImage);
        // Lifts the root's bottom edge by the banner's height and hangs the strip below that edge.
        // For a height of 150 the strip runs from -150 to 0; for 0 it collapses and the menu takes
        // the full height. The pointers are captured by copy, because the function is kept after
        // this block ends.
        auto keepBannerSpace = [rect, spaceRect, ads] {
            const float banner = ads->BannerHeightUnits();
            rect->Stretch({0, banner}, {0, 0});
            spaceRect->SetOffsetMin({0, -banner});
            spaceRect->SetOffsetMax({0, 0});
        };
        keepBannerSpace();
        window.bannerSpace_ = ads->AdFreeChanged.Add([&window, keepBannerSpace] {
            keepBannerSpace();
            // The carousel starts again: the banners it holds follow the ad-free state.
            if (window.banners_ && window.hasTab_ && window.current_ == MenuWindowTabType::Library && window.OnScreen())
                window.banners_->Activate();
        });
    }
    // Filled before any tab is built. The children are given this copy and not the parameter,
    // which is gone after the call while cells keep a pointer to their context.
    window.context_ = context;
    // One cache serves all grids, banners and the scroller, so they share their thumbnails.
    window.cache_ = std::make_unique<ThumbnailCache>(context.Data);
    MenuContext& ctx = window.context_;

    // Title bar: the skin's gradient, its header band (wood only) and title colour.
    GameObject& header = Child(root, "header");
    header.Rect()->SetAnchors({0, 1}, {1, 1});
    header.Rect()->SetPivot({0.5f, 1});
    header.Rect()->SetSizeDelta({0, kHeader});
    auto& gradient = header.AddComponent<VerticalGradient>();
    header.AddComponent<SkinChangeableGradientElement>().Bind(T::MenuTitleBackground, &gradient);
    GameObject& band = Child(header, "backgroundTop");
    band.Rect()->Stretch();
    auto& bandImage = band.AddComponent<ui::Image>();
    bandImage.RaycastTarget = false;
    band.AddComponent<SkinChangeableSpriteElement>().Bind(T::BackgroundTop, &bandImage);
    // Sits on the header and not on the band, so it stays active while the band it controls is
    // switched off.
    header.AddComponent<SkinChangeableEnabledElement>().Bind(T::BackgroundTop, &band);
    // Left empty here; SelectTab writes the title of the chosen tab into it.
    window.title_ = &AddLabel(header, "title", "", 64, theme.HeaderText);
    window.title_->Object().AddComponent<SkinChangeableColorElement>().Bind(T::MenuTitle, window.title_);
    ui::Button& settings = AddButton(header, "settingsButton", "", {120, 120}, colors::Clear, theme.HeaderText, 76);
    settings.PressedColor = Color(0, 0, 0, 0.08f);
    settings.Object().Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
    settings.Object().Rect()->SetPivot({1, 0.5f});
    settings.Object().Rect()->SetAnchoredPosition({-30, 0});
    // The gear is an object of its own, so the skin can change its sprite, colour and size without
    // touching the button's tap area.
    GameObject& gear = Child(settings.Object(), "icon");
    auto& gearImage = gear.AddComponent<ui::Image>();
    gearImage.RaycastTarget = false;
    gear.AddComponent<SkinChangeableSpriteElement>().Bind(T::SettingsIcon, &gearImage);
    gear.AddComponent<SkinChangeableColorElement>().Bind(T::SettingsIcon, &gearImage);
    gear.AddComponent<SkinChangeableSizeElement>().Bind(T::SettingsIcon, gear.Rect());
    window.settingsButton_ = &settings;
    settings.OnClick.Add([&window] {
        if (window.context_.Audio) window.context_.Audio->Play(SoundId::Tap);
        WindowManager* manager = window.Manager();
        if (!manager) return;
        // The cast gives null when no window was opened or when it is of another type, and Init is
        // then skipped.
        if (auto* s = dynamic_cast<SettingsWindowBase*>(manager->OpenSettingsWindow())) s->Init(false, nullptr);
    });

    // Tab bar: the skin's sprite and colour, moved by its offsets.
    GameObject& bar = Child(root, "tabBar");
    bar.Rect()->SetAnchors({0, 0}, {1, 0});
    bar.Rect()->SetPivot({0.5f, 0});
    bar.Rect()->SetSizeDelta({0, kTabBar});
    // The background is separate from the bar so that the skin's offset moves the picture alone
    // and the buttons stay in place.
    GameObject& barBack = Child(bar, "background");
    barBack.Rect()->Stretch();
    auto& barImage = barBack.AddComponent<ui::Image>();
    barBack.AddComponent<SkinChangeableSpriteElement>().Bind(T::MenuTabBarBackground, &barImage);
    barBack.AddComponent<SkinChangeableColorElement>().Bind(T::MenuTabBarBackground, &barImage);
    barBack.AddComponent<SkinChangeableOffsetYPositionElement>().Bind(T::MenuTabBarBackground, barBack.Rect());

    // The tabs' area between the bars.
    for (std::size_t i = 0; i < window.tabs_.size(); ++i) {
        Tab& tab = window.tabs_[i];
        // These arrays and the icons table below are read with the index of tabs_, so all of them
        // have to keep the same order: library, my works, daily, camera.
        static const char* names[] = {"libraryTab", "myWorksTab", "dailyTab", "cameraTab"};
        static const char* buttons[] = {"libraryButton", "myWorksButton", "dailyButton", "cameraButton"};
        GameObject& area = Child(root, names[i]);
        area.Rect()->Stretch({0, kTabBar}, {0, kHeader});
        tab.Root = &area;
        ui::Button& b = AddLocalizedButton(bar, buttons[i], tab.TitleKey, {250, 170}, colors::Clear, theme.MutedText, 34);
        b.PressedColor = Color(0, 0, 0, 0.05f);
        // Puts each button in the middle of its quarter: 0.125, 0.375, 0.625 and 0.875 of the
        // width. The 4 is the number of tabs and has to change with it.
        b.Object().Rect()->SetAnchors({(float(i) + 0.5f) / 4, 0.5f}, {(float(i) + 0.5f) / 4, 0.5f});
        b.Object().Rect()->SetAnchoredPosition({0, 0});
        tab.Button = &b;
        if (GameObject* label = b.Object().FindChild("label")) {
            label->Rect()->SetAnchors({0, 0}, {1, 0});
            label->Rect()->SetPivot({0.5f, 0});
            label->Rect()->SetSizeDelta({0, 56});
            label->Rect()->SetAnchoredPosition({0, 12});
            // Kept in the tab so that UpdateButtons can switch the label between its normal and
            // highlighted colour.
            tab.LabelColor = &label->AddComponent<SkinChangeableColorElement>();
            tab.LabelColor->Bind(T::MenuTabBarNormalText, label->GetComponent<ui::Text>());
        }
        static const T icons[][2] = {{T::MenuTabLibraryIconNormal, T::MenuTabLibraryIconHighlighted},
                                     {T::MenuTabMyWorksIconNormal, T::MenuTabMyWorksIconHighlighted},
                                     {T::MenuTabDailyIconNormal, T::MenuTabDailyIconHighlighted},
                                     {T::MenuTabUserCreateIconNormal, T::MenuTabUserCreateIconHighlighted}};
        // Both icons are built on the same spot, and UpdateButtons shows one of them. They take no
        // raycasts, so a tap on an icon reaches the button.
        for (int k = 0; k < 2; ++k) {
            GameObject& icon = Child(b.Object(), k == 0 ? "iconNormal" : "iconHighlighted");
            PlaceTop(icon, {92, 92}, 14);
            auto& image = icon.AddComponent<ui::Image>();
            image.RaycastTarget = false;
            image.PreserveAspect = true;
            icon.AddComponent<SkinChangeableSpriteElement>().Bind(icons[i][k], &image);
            (k == 0 ? tab.IconNormal : tab.IconHighlighted) = &icon;
        }
        MenuWindowTabType type = tab.Type;
        b.OnClick.Add([&window, type] { window.SelectTab(type, true); });

        // Space kept free above the list: 120 for the switcher of My Works, 420 for the daily
        // banner, 0 for the library and the camera.
        float top = 0;
        if (tab.Type == MenuWindowTabType::MyWorks || tab.Type == MenuWindowTabType::Daily) top = kSubtabs;
        if (tab.Type == MenuWindowTabType::Daily) top = kDailyBanner;
        GameObject& list = Child(area, "list");
        list.Rect()->Stretch({0, 0}, {0, top});
        if (tab.Type != MenuWindowTabType::Daily)
            tab.Grid = &DynamicLibrary::Create(list, ctx, *window.cache_, "grid", tab.Type);
        if (tab.Type == MenuWindowTabType::Library) {
            // The carousel is a child of the grid's content and so scrolls with the pictures. The
            // call also sets dailyBanner_ and cameraBanner_, so the use of cameraBanner_ has to
            // come after it.
            window.banners_ = &CreateLibraryCarousel(*tab.Grid->Content(), ctx, *window.cache_, kCarousel,
                                                     window.dailyBanner_, window.cameraBanner_);
            window.banners_->_outerScroll = tab.Grid->Scroll();
            // Passes true, so the banner counts as a tap on the camera tab and sends the same
            // event.
            window.cameraBanner_->Action = [&window] { window.SelectTab(MenuWindowTabType::Camera, true); };
            // Under the carousel the sub-tab bar, which stops at the top when the list scrolls on.
            constexpr float kBar = 110;
            // 24 + 500 + 12 = 536, the resting place of the sub-tab bar below the carousel, from
            // which PlaceLibraryHeader works.
            window.libraryHeaderTop_ = 24 + kCarousel + 12;
            // 536 + 110 + 20 = 666: the rows begin below both the carousel and the bar, with 20 to
            // spare.
            tab.Grid->_topOffset = window.libraryHeaderTop_ + kBar + 20;
            GameObject& bar = Child(area, "subtabs");
            bar.Rect()->SetAnchors({0, 1}, {1, 1});
            bar.Rect()->SetPivot({0.5f, 1});
            bar.Rect()->SetSizeDelta({0, kBar});
            AddPanel(bar, theme.Background, 0);
            const char* keys[] = {"subtab_all", "subtab_bonuses"};
            const char* subNames[] = {"allButton", "bonusesButton"};
            for (int k = 0; k < 2; ++k) {
                ui::Button& sb = AddLocalizedButton(bar, subNames[k], keys[k], {360, kBar - 10}, Color(1, 1, 1, 0), theme.MutedText, 46);
                sb.Object().Rect()->SetAnchors({0.5f, 1}, {0.5f, 1});
                sb.Object().Rect()->SetPivot({0.5f, 1});
                sb.Object().Rect()->SetAnchoredPosition({k == 0 ? -200.0f : 200.0f, 0});
                window.libraryButtons_[std::size_t(k)] = &sb;
                // Turns the index into the enum, so 0 has to be All and 1 Bonuses, just as in the
                // two arrays above.
                LibrarySubtab sub = LibrarySubtab(k);
                sb.OnClick.Add([&window, sub] { window.SelectLibrarySubtab(sub); });
            }
            GameObject& underline = Child(bar, "underline");
            underline.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
            underline.Rect()->SetPivot({0.5f, 0});
            underline.Rect()->SetSizeDelta({180, 10});
            // Starts under the All button, which has the same x of -200.
            underline.Rect()->SetAnchoredPosition({-200, 6});
            // The line overlaps the lower edge of the buttons, so it must let taps through.
            AddPanel(underline, theme.Accent, 5).RaycastTarget = false;
            window.underline_ = &underline;
            window.libraryHeader_ = &bar;
            // Rides on the list under the bar, like the carousel.
            GameObject& empty = Child(*tab.Grid->Content(), "noBonuses");
            PlaceTop(empty, {900, 200}, window.libraryHeaderTop_ + kBar + 160);
            AddLocalizedLabel(empty, "text", "bonuses_empty", 46, theme.MutedText);
            empty.SetActive(false);
            tab.Empty = &empty;
            // Moves the bar along with each scroll step, so that it does not trail behind the
            // list.
            tab.Grid->Scroll()->OnValueChanged.Add([&window](Vec2) { window.PlaceLibraryHeader(); });
        }
        if (tab.Type == MenuWindowTabType::MyWorks) {
            const char* emptyKey = "my_works_empty";
            // A child of the area and not of a grid, so it can show whichever of the two grids is
            // active. Refresh decides when.
            GameObject& empty = Child(area, "noWorks");
            PlaceTop(empty, {900, 200}, top + 200);
            AddLocalizedLabel(empty, "text", emptyKey, 46, theme.MutedText);
            empty.SetActive(false);
            tab.Empty = &empty;
        }
        if (tab.Type == MenuWindowTabType::MyWorks) {
            // Shares the list's area with the grid of started pictures and begins hidden; Refresh
            // swaps the two.
            window.finishedGrid_ = &DynamicLibrary::Create(list, ctx, *window.cache_, "finishedGrid", tab.Type);
            window.finishedGrid_->Object().SetActive(false);
            const char* keys[] = {"subtab_in_progress", "subtab_finished"};
            const char* subNames[] = {"inProgressButton", "finishedButton"};
            // The switcher: the skin's track, and its highlighted half under the chosen one.
            GameObject& track = Child(area, "switcher");
            PlaceTop(track, {860, 96}, 14);
            auto& trackImage = track.AddComponent<ui::Image>();
            trackImage.RaycastTarget = false;
            track.AddComponent<SkinChangeableSpriteElement>().Bind(T::MenuTabMyWorksSwitcherBackground, &trackImage);
            for (int k = 0; k < 2; ++k) {
                ui::Button& sb = AddLocalizedButton(track, subNames[k], keys[k], {420, 84}, colors::Clear, theme.SecondaryText, 38);
                // The halves are centred on the quarters of the track and moved 4 inwards. On a
                // width of 860 they cover 9 to 429 and 431 to 851, which leaves a margin of 9
                // outside and a gap of 2 between them.
                sb.Object().Rect()->SetAnchors({k == 0 ? 0.25f : 0.75f, 0.5f}, {k == 0 ? 0.25f : 0.75f, 0.5f});
                sb.Object().Rect()->SetPivot({0.5f, 0.5f});
                sb.Object().Rect()->SetAnchoredPosition({k == 0 ? 4.0f : -4.0f, 0});
                // The skin's sprite can be bound only if the button draws itself with an Image;
                // otherwise the button keeps its plain look.
                if (auto* fore = dynamic_cast<ui::Image*>(sb.TargetGraphic))
                    sb.Object().AddComponent<SkinChangeableSpriteElement>().Bind(T::MenuTabMyWorksSwitcherHighliqhtedForeground, fore);
                if (GameObject* label = sb.Object().FindChild("label")) {
                    label->AddComponent<SkinChangeableColorElement>().Bind(T::MenuTabMyWorksSwitcherNormalText,
                                                                           label->GetComponent<ui::Text>());
                    window.worksLabels_[std::size_t(k)] = label;
                }
                window.worksLabelsOn_[std::size_t(k)] = &AddLocalizedLabel(sb.Object(), "labelOn", keys[k], 38, colors::White).Object();
                window.worksButtons_[std::size_t(k)] = &sb;
                MyWorksSubtabType sub = k == 0 ? MyWorksSubtabType::InProgress : MyWorksSubtabType::Finished;
                sb.OnClick.Add([&window, sub] { window.SelectWorksSubtab(sub); });
            }
        }
        if (tab.Type == MenuWindowTabType::Daily) {
            // Today's picture on a banner above the calendar of the days before.
            GameObject& place = Child(area, "banner");
            place.Rect()->SetAnchors({0, 1}, {1, 1});
            place.Rect()->SetPivot({0.5f, 1});
            place.Rect()->SetSizeDelta({0, kDailyBanner - 40});
            place.Rect()->SetAnchoredPosition({0, -24});
            window.dailyTabBanner_ = &DailyBanner::Create(place, ctx, *window.cache_);
            window.dailyTabBanner_->Object().AddComponent<ui::Image>().Tint = colors::Clear; // takes the taps
            auto& tap = window.dailyTabBanner_->Object().AddComponent<ui::Button>();
            DailyBanner* banner = window.dailyTabBanner_;
            // Captures the banner's pointer by value, as the local variable is gone by the time of
            // a tap.
            tap.OnClick.Add([banner] { banner->OnClick("daily"); });
            window.dailyScroller_ = &DailyScroller::Create(list, ctx, *window.cache_);
            // Compares calendar dates, not elapsed time: opened at 23:50 and again at 00:10 it is
            // a new day, while 08:00 and 22:00 on one date are not. Without application data no
            // badge is asked for.
            bool newDay = ctx.App && ctx.App->CurrentOpenTime.Value().Date() != ctx.App->LastOpenTime.Date();
            DailyBadge::Create(b, newDay);
        }
        if (tab.Type == MenuWindowTabType::Camera && ctx.CreatePicture) {
            ICreatePictureFlow* flow = ctx.CreatePicture;
            DailyBadge::Create(b, flow->BadgeActive(), "cameraBadge");
            // A second handler on the same button beside the one that selects the tab, so a tap
            // clears the badge even when the tab is already open.
            b.OnClick.Add([flow] { flow->ClearBadge(); });
        }
        if (tab.Type == MenuWindowTabType::Camera) {
            // The entry button: a tile in the grid's first cell, scrolling with the pictures; sized
            // once the grid knows its cells.
            GameObject& content = *tab.Grid->Content();
            // The size is provisional; PlaceCreateButtonNow replaces it once the cell size is
            // known.
            ui::Button& create = AddLocalizedButton(content, "createButton", "camera_take", {400, 400}, theme.Panel, theme.Accent, 44);
            create.PressedColor = Color(0.9f, 0.93f, 0.98f, 1);
            create.Object().Rect()->SetAnchors({0.5f, 1}, {0.5f, 1});
            create.Object().Rect()->SetPivot({0.5f, 1});
            // Level with the grid's first row. This y is final, since later placement changes only
            // x and the size.
            create.Object().Rect()->SetAnchoredPosition({0, -tab.Grid->_topOffset});
            if (GameObject* label = create.Object().FindChild("label")) {
                label->Rect()->SetAnchors({0, 0}, {1, 0});
                label->Rect()->SetPivot({0.5f, 0});
                label->Rect()->SetSizeDelta({0, 90});
                label->Rect()->SetAnchoredPosition({0, 36});
            }
            GameObject& ring = Child(create.Object(), "ring");
            ring.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            ring.Rect()->SetSizeDelta({170, 170});
            ring.Rect()->SetAnchoredPosition({0, 40});
            auto& ringImage = ring.AddComponent<ui::Image>();
            ringImage.Sprite = CircleSprite();
            ringImage.Tint = theme.Accent;
            // The ring and the bars of the plus let taps through to the button they lie on.
            ringImage.RaycastTarget = false;
            // A plus drawn as two bars, crisp at any size.
            for (Vec2 bar : {Vec2{84, 16}, Vec2{16, 84}}) {
                GameObject& stroke = Child(ring, "plus");
                stroke.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                stroke.Rect()->SetSizeDelta(bar);
                AddPanel(stroke, theme.AccentText, 8).RaycastTarget = false;
            }
            create.OnClick.Add([&window] {
                if (window.context_.Analytics) window.context_.Analytics->SendEvent("app_game_camera_new");
                if (window.context_.CreatePicture) window.context_.CreatePicture->OpenCreateWindow();
            });
            // Hidden until Refresh finds the picture flow available.
            create.Object().SetActive(false);
            window.createButton_ = &create;
        }
        // All areas begin hidden, because SelectTab switches off only the tab it leaves; one left
        // active here would show through the others.
        area.SetActive(false);
    }
    window.settingsButton_->Object().SetAsLastSibling();

    // Lists refresh after library and progress changes, the next time they show.
    auto dirty = [&window] {
        // A single change can touch several lists, for example when a picture goes from started to
        // finished, so all tabs are marked and only the visible one is rebuilt now.
        for (Tab& t : window.tabs_) t.Dirty = true;
        // Has to come before the Refresh below, which calls the scroller's Initialize when the
        // Daily tab is open.
        if (window.dailyScroller_) window.dailyScroller_->MarkDirty();
        // Under the game window the lists wait: the menu brings them up to date when it shows.
        if (window.hasTab_ && window.OnScreen())
            if (Tab* t = window.Find(window.current_)) window.Refresh(*t);
    };
    // The links are stored in the window because the handler refers to it.
    if (ctx.Progress) window.links_.emplace_back(ctx.Progress->OnModified.Add(dirty));
    if (ctx.Library) window.links_.emplace_back(ctx.Library->OnUpdate.Add(dirty));
    // The state is put together anew at each query, so it always tells the current tab and cells.
    window.state_ = script::StateProviders::Add("menu", [&window] { return window.ScriptState(); });
    // No tab is chosen yet: until Init or SelectTab runs, hasTab_ keeps the change handler from
    // building any list.
    return window;
}

} // namespace pg
