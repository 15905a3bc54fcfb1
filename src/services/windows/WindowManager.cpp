/*
 * Keeps a stack of opened windows with the top one at its back, builds windows on first use from
 * named factories, and raises TopWindowChanged, which the banner follows. Opening goes through
 * Template, which creates and caches, then OpenWindowInternal, which changes the stack and
 * activates. The list of live managers and the template sources are shared by the whole process,
 * so a source serves managers made before and after it was added.
 */
#include "services/windows/WindowManager.h"

#include "services/windows/KeyboardFocus.h"

#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"

#include <algorithm>

namespace pg {

namespace {
std::vector<WindowManager*>& Managers() {
    static std::vector<WindowManager*> managers;
    return managers;
}
std::vector<WindowManager::TemplateSource>& TemplateSources() {
    static std::vector<WindowManager::TemplateSource> sources;
    return sources;
}
} // namespace

void WindowManager::AddTemplateSource(TemplateSource source) {
    // Managers already awake get the source now, later ones in Awake. This loop has to come before
    // the push, which moves the source away.
    for (WindowManager* manager : Managers()) source(*manager);
    TemplateSources().push_back(std::move(source));
}

void WindowManager::ClearTemplateSources() { TemplateSources().clear(); }

// The manager that woke last and still lives; once it is destroyed, the one before it is current
// again.
WindowManager* WindowManager::Instance() { return Managers().empty() ? nullptr : Managers().back(); }

void WindowManager::Awake() {
    Managers().push_back(this);
    bannerLink_ = TopWindowChanged.Add([this] { UpdateBanner(); });
    Object().AddComponent<KeyboardFocus>().Manager = this;
    for (const TemplateSource& source : TemplateSources()) source(*this);
}

void WindowManager::OnDestroy() {
    auto& all = Managers();
    // Erased by value, not popped, because managers may be destroyed in any order.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void WindowManager::RegisterTemplate(std::string templateName, Factory factory) {
    // Registering a name again replaces its factory, but a window already created under that name
    // stays in use.
    factories_[std::move(templateName)] = std::move(factory);
}

// There is one window per name: later calls return the same object, with whatever state it kept.
// Null when no factory has the name.
BaseWindow* WindowManager::Template(const std::string& templateName) {
    if (auto it = created_.find(templateName); it != created_.end()) return it->second;
    auto factory = factories_.find(templateName);
    if (factory == factories_.end()) {
        Log::Error("[WindowManager] no window template \"" + templateName + "\"");
        return nullptr;
    }
    GameObject& parent = WindowParent ? *WindowParent : Object();
    BaseWindow& window = factory->second(parent);
    window.SetManager(this);
    // Made hidden: a window shows when it is opened.
    if (window.State() == WindowState::Inactive) window.Object().SetActive(false);
    created_[templateName] = &window;
    // A window object destroyed with its scene part leaves the stack and the caches.
    BaseWindow* gone = &window;
    // The handler only drops pointers: it neither deactivates the window nor raises
    // TopWindowChanged. With the entry gone from created_, the next Template call for this name
    // builds a new window.
    windowLinks_.emplace_back(window.Object().Life().OnEnd([this, gone, templateName] {
        Remove(gone);
        created_.erase(templateName);
        std::erase_if(windowsCache_, [gone](const auto& entry) { return entry.second == gone; });
    }));
    return &window;
}

BaseWindow* WindowManager::OpenTemplate(const std::string& templateName, bool deactivatePrevious) {
    BaseWindow* window = Template(templateName);
    if (window) OpenWindowInternal(*window, false, deactivatePrevious);
    return window;
}

MenuWindowBase* WindowManager::OpenMenuWindow() {
    BaseWindow* window = Template(Templates::Menu);
    auto* menu = dynamic_cast<MenuWindowBase*>(window);
    // The type is checked before opening, so a window of the wrong class never gets on the stack.
    // Template has already logged a missing one.
    if (!menu) {
        if (window) Log::Error("[WindowManager] the menu template does not make a menu window");
        return nullptr;
    }
    OpenWindowInternal(*menu, false, true);
    return menu;
}

BaseWindow* WindowManager::OpenWindowByType(const std::string& className) {
    BaseWindow* window = nullptr;
    if (auto it = windowsCache_.find(className); it != windowsCache_.end()) window = it->second;
    else if ((window = Template(className))) windowsCache_[className] = window;
    if (window) OpenWindowInternal(*window, false, false);
    return window;
}

void WindowManager::OpenWindowInternal(BaseWindow& window, bool fast, bool deactivatePrevious) {
    (void)fast;
    if (std::find(opened_.begin(), opened_.end(), &window) != opened_.end()) {
        // Re-opening a window of the stack closes everything above it.
        while (opened_.back() != &window) {
            BaseWindow* above = opened_.back();
            // Taken off the stack before Deactivate, so whatever that call runs no longer finds
            // this window on top. With A, B, C open, opening B removes C and activates B again.
            opened_.pop_back();
            above->Deactivate();
        }
    } else {
        // Must come before the push, after which TopWindow would be the new window. The previous
        // one is only notified and stays on the stack.
        if (deactivatePrevious && TopWindow()) TopWindow()->OnDeactivate();
        opened_.push_back(&window);
    }
    window.Object().SetAsLastSibling();
    window.Activate();
    // Raised last, so listeners see the new stack and a window already activated.
    TopWindowChanged.Raise();
}

void WindowManager::Remove(BaseWindow* window) {
    opened_.erase(std::remove(opened_.begin(), opened_.end(), window), opened_.end());
}

// The window may be anywhere in the stack, not just on top.
void WindowManager::CloseWindow(BaseWindow* window, bool activatePrevious) {
    if (!window) return;
    Remove(window);
    window->Deactivate();
    // The argument is `silent`, the reverse of activatePrevious: closing with false still calls
    // OnActivate on the top window, as a silent one.
    if (window->UpdatePreviousOnExit() && TopWindow()) TopWindow()->OnActivate(!activatePrevious);
    TopWindowChanged.Raise();
}

void WindowManager::CloseAll() {
    while (BaseWindow* top = TopWindow()) CloseWindow(top, true);
    // Also reaches listeners when the stack was empty from the start and no CloseWindow call
    // raised it.
    TopWindowChanged.Raise();
}

void WindowManager::GoHome() {
    while (BaseWindow* top = TopWindow()) {
        if (dynamic_cast<MenuWindowBase*>(top)) break;
        // Unlike CloseWindow, this gives the windows uncovered on the way no OnActivate.
        opened_.pop_back();
        top->Deactivate();
    }
    if (!TopWindow()) {
        if (MenuWindowBase* menu = OpenMenuWindow()) menu->OpenHomeTab();
        return;
    }
    // The loop leaves a window on the stack only when it stopped at a menu window, so the
    // static_cast holds.
    auto* menu = static_cast<MenuWindowBase*>(TopWindow());
    menu->Activate();
    menu->OpenHomeTab();
}

MenuWindowTabType WindowManager::SessionTab() const {
    bool fromWorks = StartingFromMyWorks && StartingFromMyWorks();
    int inProgress = InProgressCount ? InProgressCount() : 0;
    // An unset callback counts as false or 0. Starting from the works tab with 3 pictures in
    // progress gives MyWorks, with 0 it gives Library.
    return fromWorks && inProgress > 0 ? MenuWindowTabType::MyWorks : MenuWindowTabType::Library;
}

Task<> WindowManager::ReturnToMenuCauseNewSession() {
    SplashWindowBase* splash = GetSplashWindow();
    if (splash) splash->Activate();
    // Settled before any window closes, so nothing the windows do while closing can change the
    // choice.
    MenuWindowTabType tab = SessionTab();
    // Unwind: each window's back handling closes it or refuses. A window that handles the key
    // without leaving the top (the game window while it animates) ends the loop as well.
    unwinding_ = true;
    while (BaseWindow* top = TopWindow()) {
        if (!top->BackButtonClick() || TopWindow() == top) break;
    }
    unwinding_ = false;
    MenuWindowBase* menu = dynamic_cast<MenuWindowBase*>(TopWindow());
    if (!menu) menu = OpenMenuWindow();
    if (menu) menu->SelectTab(tab, false);
    co_await Delay(1.0);
    if (splash) {
        splash->Deactivate();
        // The splash may take several frames to hide, and UpdateBanner keeps the banner hidden
        // until its state is Inactive. The raise below therefore has to wait for that state to let
        // the top window's banner choice take effect.
        co_await WaitUntil([splash] { return splash->State() == WindowState::Inactive; });
    }
    TopWindowChanged.Raise();
}

BaseWindow* WindowManager::FindOpen(const std::string& className) const {
    // Searches from the bottom of the stack, by GetName and not by template name.
    for (BaseWindow* w : opened_)
        if (w->GetName() == className) return w;
    return nullptr;
}

SplashWindowBase* WindowManager::GetSplashWindow() {
    if (splash_) return splash_;
    std::vector<SplashWindowBase*> found;
    GameObject& root = GetWorld().Root();
    root.GetComponentsInChildren(found);
    // A failed search is not remembered, so a splash that joins the scene later is still found.
    if (!found.empty()) splash_ = found.front();
    return splash_;
}

void WindowManager::UpdateBanner() {
    SplashWindowBase* splash = GetSplashWindow();
    BaseWindow* top = TopWindow();
    if (!top || (splash && splash->State() != WindowState::Inactive)) {
        if (Banner) Banner->HideBanner();
        return;
    }
    switch (top->BannerEnabled()) {
    case BannerState::Disabled:
        if (Banner) Banner->HideBanner();
        break;
    case BannerState::Enabled:
        if (Banner) Banner->ShowBanner();
        break;
    // The banner stays as the window before left it, shown or hidden.
    case BannerState::Ignore: break;
    }
}

void WindowManager::UpdateTopWindow() {
    // Refreshes the top window, not silently, without touching the stack.
    if (BaseWindow* top = TopWindow()) top->OnActivate(false);
}

void WindowManager::LockUI() { GetWorld().LockUI(); }
void WindowManager::UnlockUI() { GetWorld().UnlockUI(); }

void WindowManager::Update(float) {
    if (GetWorld().Input().BackPressed())
        if (BaseWindow* top = TopWindow()) top->BackButtonClick();
}

} // namespace pg

namespace pg {

const char* PlacementName(Placement p) {
    switch (p) {
    case Placement::start: return "start";
    case Placement::win: return "win";
    case Placement::game: return "game";
    case Placement::camera: return "camera";
    case Placement::daily: return "daily";
    case Placement::library: return "library";
    case Placement::myworks: return "myworks";
    }
    // Reached only by a value outside the cases above, such as one cast from an integer.
    return "start";
}

// Returns a reference to one value for the whole process, so callers set the placement by
// assigning to the result.
Placement& MenuPlacement() {
    static Placement placement = Placement::start;
    return placement;
}

const char* MenuWindowTabTypeName(MenuWindowTabType tab) {
    switch (tab) {
    case MenuWindowTabType::Library: return "Library";
    case MenuWindowTabType::MyWorks: return "MyWorks";
    case MenuWindowTabType::Collection: return "Collection";
    case MenuWindowTabType::CollectionList: return "CollectionList";
    case MenuWindowTabType::CreateUserPicture: return "CreateUserPicture";
    case MenuWindowTabType::Daily: return "Daily";
    case MenuWindowTabType::Camera: return "Camera";
    }
    // The fallback for a value outside the cases, the same tab SessionTab falls back to.
    return "Library";
}

} // namespace pg
