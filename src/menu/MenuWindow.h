#pragma once
// The main screen: a title bar with the settings button, one visible tab (the library, the
// player's works with their in-progress and finished lists, the daily pictures of this month, the
// photo pictures) and the tab bar at the bottom. Lists are virtualised grids that refresh when
// the library or the progress changes, the next time their tab shows.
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
class DynamicLibrary;
namespace ui {
class Button;
class Text;
} // namespace ui

enum class MyWorksSubtabType : std::int32_t { Finished = 0, InProgress = 1 };

class MenuWindow final : public MenuWindowBase {
public:
    MenuWindow() { Style = ActivateStyle::Custom; }
    std::string GetName() const override { return "MenuWindow"; }

    void Init(MenuWindowTabType tab) override;
    void SelectTab(MenuWindowTabType tab, bool byButton) override;
    void OpenHomeTab() override;
    void OnActivate(bool silent) override;
    MenuWindowTabType CurrentTab() const { return current_; }
    void SelectWorksSubtab(MyWorksSubtabType type);
    DynamicLibrary* CurrentGrid() const;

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
        DynamicLibrary* Grid = nullptr;
        GameObject* Empty = nullptr;
        bool Dirty = true;
    };
    Tab* Find(MenuWindowTabType type);
    void ShowTab(Tab& tab);
    void Refresh(Tab& tab);
    void UpdateButtons();
    // Keeps the advertising banner's height free under the tab bar (given back while ad-free).
    void UpdateBannerArea();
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
    ui::Text* title_ = nullptr;
    ui::Text* dailyDate_ = nullptr;
    ui::Button* settingsButton_ = nullptr;
    ui::Button* createButton_ = nullptr;
    BannerScroller* banners_ = nullptr;
    DailyBanner* dailyBanner_ = nullptr;
    ActionBanner* cameraBanner_ = nullptr;
    int lastSessionIndex_ = -1;
    GameObject* tabBar_ = nullptr;
    float bannerArea_ = -1;
    bool hasTab_ = false;
    std::vector<ScopedConnection> links_;
    script::StateRegistration state_;
    Lifetime life_;
};

} // namespace pg
