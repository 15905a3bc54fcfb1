#pragma once
// The stack of open windows of one scene: the last opened is the top window. Each kind of window
// is made from its template the first time it is needed (a factory registered under the
// template's name builds it under the window parent) and reused afterwards; closing only hides.
// The manager answers the back key by asking the top window, keeps the banner in line with the
// top window, and can unwind everything back to the menu when a new session starts.
//
//   manager.RegisterTemplate("library_window", [](GameObject& parent) -> BaseWindow& { ... });
//   manager.OpenMenuWindow();
#include "services/windows/BaseWindow.h"
#include "engine/Event.h"
#include "engine/time/Task.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pg {

class InputSystem;

// The menu window as the stack sees it; the menu screen derives from it.
class MenuWindowBase : public BaseWindow {
public:
    BannerState BannerEnabled() const override { return BannerState::Enabled; }
    bool BackButtonClick() override { return false; }
    // Start-up: shows the tab (and runs the menu's first-run steps).
    virtual void Init(MenuWindowTabType tab) { SelectTab(tab, false); }
    virtual void OpenHomeTab() {}
    virtual void SelectTab(MenuWindowTabType tab, bool byButton) { (void)tab; (void)byButton; }
};

// The settings window as the menu and the game open it.
class SettingsWindowBase : public BaseWindow {
public:
    // Set by the painting screen before Init(true, ...): whether it is zoomed into a zone (the
    // back button shows instead of home), and the way back to the zone overview.
    std::function<bool()> GameZoomedIn;
    std::function<void()> BackToZones;
    virtual void Init(bool isFromGame, std::function<void()> onClose) = 0;
};

// The splash window of the start scene (fades in over everything and out again).
class SplashWindowBase : public BaseWindow {};

class WindowManager : public Component {
public:
    using Factory = std::function<BaseWindow&(GameObject& parent)>;

    // The template names of the window kinds.
    struct Templates {
        static constexpr const char* Menu = "library_window";
        static constexpr const char* Game = "game_window";
        static constexpr const char* Win = "win_window";
        static constexpr const char* Rate = "rate_window";
        static constexpr const char* Settings = "settings_window";
        static constexpr const char* GameSettings = "settingsgame_window";
        static constexpr const char* Gdpr = "gdpr_window";
        static constexpr const char* CreatePicture = "CreateNewTab";
        static constexpr const char* Restart = "restart_window";
        static constexpr const char* DeletePhoto = "delete_photo_window";
        static constexpr const char* GalleryAccess = "GalleryAccess";
        static constexpr const char* CameraAccess = "CameraAccess";
    };

    // The manager created last, or nothing.
    static WindowManager* Instance();

    // Raised whenever the top window may have changed (UpdateBanner listens from the start).
    Event<> TopWindowChanged;
    // True while a new session unwinds the stack to the menu: windows close silently then (no
    // interstitial for a window the player did not close).
    bool UnwindingForNewSession() const { return unwinding_; }

    // Where window objects are created; the manager's own object when not set.
    GameObject* WindowParent = nullptr;
    // The banner; nothing until the advertising manager exists.
    BannerControl* Banner = nullptr;
    // How many pictures are in progress, for the tab a new session opens on; none: zero.
    std::function<int()> InProgressCount;
    // Whether a new session may open on the works tab (the start-up wires the remote value).
    std::function<bool()> StartingFromMyWorks;

    void RegisterTemplate(std::string templateName, Factory factory);
    // Registers templates on every manager: those that exist now and every one made later (each
    // scene has its own manager). The screens' folders add their windows this way at start-up.
    using TemplateSource = std::function<void(WindowManager&)>;
    static void AddTemplateSource(TemplateSource source);
    static void ClearTemplateSources();

    BaseWindow* TopWindow() const { return opened_.empty() ? nullptr : opened_.back(); }
    const std::vector<BaseWindow*>& OpenedWindows() const { return opened_; }

    // The window kinds; each returns the window, or nothing when its template is missing.
    MenuWindowBase* OpenMenuWindow();
    BaseWindow* OpenGameWindow() { return OpenTemplate(Templates::Game, true); }
    BaseWindow* OpenWinWindow() { return OpenTemplate(Templates::Win, true); }
    BaseWindow* OpenRateWindow() { return OpenTemplate(Templates::Rate, true); }
    BaseWindow* OpenSettingsWindow() { return OpenTemplate(Templates::Settings, false); }
    BaseWindow* OpenGameSettingsWindow() { return OpenTemplate(Templates::GameSettings, false); }
    BaseWindow* OpenGdprWindow() { return OpenTemplate(Templates::Gdpr, false); }
    BaseWindow* OpenCreatePictureWindow() { return OpenTemplate(Templates::CreatePicture, false); }
    BaseWindow* OpenRestartWindow() { return OpenTemplate(Templates::Restart, false); }
    BaseWindow* OpenDeletePhotoWindow() { return OpenTemplate(Templates::DeletePhoto, false); }
    BaseWindow* OpenGalleryAccess() { return OpenTemplate(Templates::GalleryAccess, false); }
    BaseWindow* OpenCameraAccess() { return OpenTemplate(Templates::CameraAccess, false); }
    // A window opened by its class name (its template carries that name); the previous window
    // stays as it is.
    BaseWindow* OpenWindowByType(const std::string& className);
    template <class W>
    W* OpenWindow(const std::string& className) { return dynamic_cast<W*>(OpenWindowByType(className)); }

    // Opens a window already created (the table operations end here).
    void OpenWindowInternal(BaseWindow& window, bool fast, bool deactivatePrevious);
    void CloseWindow(BaseWindow* window, bool activatePrevious);
    void CloseAll();
    void GoHome();
    // Covers the screen with the splash, unwinds to the menu on the session's tab, uncovers.
    Task<> ReturnToMenuCauseNewSession();

    // The first open window of that class, or nothing.
    BaseWindow* FindOpen(const std::string& className) const;
    BaseWindow* GetGameWindow() const { return FindOpen("GameWindow"); }
    // Found in the scene on first use and remembered.
    SplashWindowBase* GetSplashWindow();
    void SetSplashWindow(SplashWindowBase* splash) { splash_ = splash; }

    void UpdateBanner();
    void UpdateTopWindow();
    void LockUI();
    void UnlockUI();

    // The window made from a template, creating it on first use; nothing when no factory.
    BaseWindow* Template(const std::string& templateName);

protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    BaseWindow* OpenTemplate(const std::string& templateName, bool deactivatePrevious);
    MenuWindowTabType SessionTab() const;
    void Remove(BaseWindow* window);

    std::map<std::string, Factory> factories_;
    std::map<std::string, BaseWindow*> created_;      // by template name
    std::map<std::string, BaseWindow*> windowsCache_; // by class name
    std::vector<BaseWindow*> opened_;
    SplashWindowBase* splash_ = nullptr;
    ScopedConnection bannerLink_;
    std::vector<ScopedConnection> windowLinks_;
    bool unwinding_ = false;
};

} // namespace pg
