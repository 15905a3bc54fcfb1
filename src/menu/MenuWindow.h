#pragma once
// The main screen: a title bar with the settings button, one visible tab (the library, the
// player's works with their in-progress and finished lists, the daily pictures of this month, the
// photo pictures) and the tab bar at the bottom. Lists are virtualised grids that refresh when
// the library or the progress changes, the next time their tab shows.
#include "services/skins/SkinElements.h"
#include "menu/MenuContext.h"
#include "menu/ThumbnailCache.h"
#include "services/script/StateProviders.h"
#include "services/windows/WindowManager.h"
#include "engine/Event.h"
#include "engine/time/Lifetime.h"

#include <array>
#include <memory>

namespace pg {

class ActionBanner;
class BannerScroller;
class DailyBanner;
class DailyScroller;
class DynamicLibrary;
namespace ui {
class Button;
class Text;
} // namespace ui

enum class MyWorksSubtabType : std::int32_t { Finished = 0, InProgress = 1 };
// The library's sub-tabs, by position.
enum class LibrarySubtab : std::int32_t { All = 0, Bonuses = 1 };

class MenuWindow final : public MenuWindowBase {
public:
    MenuWindow() { Style = ActivateStyle::Custom; }
    std::string GetName() const override { return "MenuWindow"; }

    void Init(MenuWindowTabType tab) override;
    void SelectTab(MenuWindowTabType tab, bool byButton) override;
    void OpenHomeTab() override;
    void OnActivate(bool silent) override;
    // Shown and on top (not under the game window or a dialog).
    bool OnScreen() const;
    MenuWindowTabType CurrentTab() const { return current_; }
    void SelectWorksSubtab(MyWorksSubtabType type);
    void SelectLibrarySubtab(LibrarySubtab subtab);
    DynamicLibrary* CurrentGrid() const;
    DailyScroller* Daily() const { return dailyScroller_; }

    static MenuWindow& Create(GameObject& parent, MenuContext context);

protected:
    Task<> CustomShow() override;
    Task<> CustomHide() override;
    void Update(float dt) override;

private:
    ScopedConnection bannerSpace_; // the banner's space follows the ad-free state
    struct Tab {
        MenuWindowTabType Type;
        const char* TitleKey;
        GameObject* Root = nullptr;
        ui::Button* Button = nullptr;
        // The skin's icons for the two states, and the label's skin colour (re-bound by state).
        GameObject* IconNormal = nullptr;
        GameObject* IconHighlighted = nullptr;
        SkinChangeableColorElement* LabelColor = nullptr;
        DynamicLibrary* Grid = nullptr;
        GameObject* Empty = nullptr;
        bool Dirty = true;
    };
    Tab* Find(MenuWindowTabType type);
    void ShowTab(Tab& tab);
    void Refresh(Tab& tab);
    void UpdateButtons();
    // The sub-tab bar rides on the library's scroll and stops at the top.
    void PlaceLibraryHeader();
    // Sizes the camera tab's entry button to the grid's first cell once the grid is laid out.
    Task<> PlaceCreateButton(DynamicLibrary& grid);
    void PlaceCreateButtonNow(DynamicLibrary& grid);
    void MoveAllToTop();
    json::Value ScriptState() const;

    MenuContext context_;
    std::unique_ptr<ThumbnailCache> cache_;
    std::array<Tab, 4> tabs_{{{MenuWindowTabType::Library, "tab_library"},
                              {MenuWindowTabType::MyWorks, "tab_my_works"},
                              {MenuWindowTabType::Daily, "tab_daily"},
                              {MenuWindowTabType::Camera, "tab_camera"}}};
    MenuWindowTabType current_ = MenuWindowTabType::Library;
    MenuWindowTabType screen_ = MenuWindowTabType::Library; // the tab OpenHomeTab returns to
    MyWorksSubtabType worksSubtab_ = MyWorksSubtabType::InProgress;
    DynamicLibrary* finishedGrid_ = nullptr;
    std::array<ui::Button*, 2> worksButtons_{};
    // The works switcher's labels: the normal one in the skin's colour, the highlighted one white.
    std::array<GameObject*, 2> worksLabels_{}, worksLabelsOn_{};
    LibrarySubtab librarySubtab_ = LibrarySubtab::All;
    std::array<ui::Button*, 2> libraryButtons_{};
    GameObject* libraryHeader_ = nullptr;
    GameObject* underline_ = nullptr;
    float libraryHeaderTop_ = 0;
    ui::Text* title_ = nullptr;
    DailyScroller* dailyScroller_ = nullptr;
    DailyBanner* dailyTabBanner_ = nullptr;
    ui::Button* settingsButton_ = nullptr;
    ui::Button* createButton_ = nullptr;
    BannerScroller* banners_ = nullptr;
    DailyBanner* dailyBanner_ = nullptr;
    ActionBanner* cameraBanner_ = nullptr;
    int lastSessionIndex_ = -1;
    bool hasTab_ = false;
    std::vector<ScopedConnection> links_;
    script::StateRegistration state_;
    Lifetime life_;
    Lifetime cameraButtonLayout_;
};

} // namespace pg
