/*
 * Registers counting windows under the manager's own template names, so that tests can drive the
 * real WindowManager and compare counts before and after a call. Registration hands over a
 * factory, which the manager runs when it needs the window; a destroyed window can thus be made
 * again. Tests reach a window through Get, which also works before it has been opened.
 */
#pragma once
// Windows that record what the stack does to them, and a headless world with a manager.
#include "app/windows/SplashWindow.h"
#include "services/windows/WindowManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pg::windowtest {

// A plain value: a test copies it before an action and compares the differences afterwards.
struct Calls {
    int Activate = 0;       // OnActivate(false)
    int ActivateSilent = 0; // OnActivate(true)
    int Activated = 0;
    int Deactivate = 0;
};

class RecordingWindow : public BaseWindow {
public:
    Calls Seen;
    BannerState Banner = BannerState::Disabled;
    // When true, closing this window activates the one below it again.
    bool UpdatePrevious = true;
    BannerState BannerEnabled() const override { return Banner; }
    bool UpdatePreviousOnExit() const override { return UpdatePrevious; }
    void OnActivate(bool silent) override { ++(silent ? Seen.ActivateSilent : Seen.Activate); }
    void OnActivated() override { ++Seen.Activated; }
    void OnDeactivate() override { ++Seen.Deactivate; }
};

// Has its own counters because it derives from MenuWindowBase and not from RecordingWindow.
class MenuWindow : public MenuWindowBase {
public:
    Calls Seen;
    int HomeTabs = 0;
    std::vector<MenuWindowTabType> Tabs;
    MenuWindow() { Style = ActivateStyle::SetActive; }
    void OnActivate(bool silent) override { ++(silent ? Seen.ActivateSilent : Seen.Activate); }
    void OnDeactivate() override { ++Seen.Deactivate; }
    void OpenHomeTab() override { ++HomeTabs; }
    void SelectTab(MenuWindowTabType tab, bool) override { Tabs.push_back(tab); }
};

// Goes home on the back key unless it is animating; then it only says it handled the key.
class GameWindow : public RecordingWindow {
public:
    // While set, the back key is reported as handled though the stack does not change.
    bool Busy = false;
    GameWindow() { Banner = BannerState::Enabled; }
    bool BackButtonClick() override {
        if (!Busy) GoHome();
        return true;
    }
};

// The consent window: the back key only hides its warning block.
class GdprWindow : public RecordingWindow {
public:
    bool WarningShown = true;
    bool BackButtonClick() override {
        WarningShown = false;
        return false;
    }
};

// Counts calls and keeps no state, so a repeated show or hide is noticed.
class RecordingBanner : public BannerControl {
public:
    int Shown = 0, Hidden = 0;
    void ShowBanner() override { ++Shown; }
    void HideBanner() override { ++Hidden; }
};

class WindowStack : public ::testing::Test {
protected:
    TestWorld world;
    // Initialised from world, which therefore has to be declared above it.
    GameObject& canvas = world.CreateUiObject("canvas");
    WindowManager* manager = nullptr;
    std::map<std::string, int> made; // template name → times its factory ran

    void SetUp() override {
        canvas.AddComponent<ui::Canvas>().ReferenceResolution = {540, 960};
        manager = &canvas.AddComponent<WindowManager>();
        manager->WindowParent = &canvas;
        Add<MenuWindow>(WindowManager::Templates::Menu);
        Add<GameWindow>(WindowManager::Templates::Game);
        // This window and Rate close without activating the window below; the others keep the
        // default of true.
        Add<RecordingWindow>(WindowManager::Templates::Settings, [](auto& w) { w.UpdatePrevious = false; });
        Add<RecordingWindow>(WindowManager::Templates::Rate, [](auto& w) { w.UpdatePrevious = false; });
        Add<RecordingWindow>(WindowManager::Templates::Restart);
        Add<GdprWindow>(WindowManager::Templates::Gdpr);
        Add<RecordingWindow>(WindowManager::Templates::Win);
    }

    // F needs its default type because a default argument takes no part in deduction; a call
    // without setup would not compile otherwise.
    template <class W, class F = void (*)(W&)>
    void Add(const std::string& name, F setup = [](W&) {}) {
        // The name and the setup are captured by copy, since the factory can run long after Add
        // has returned.
        manager->RegisterTemplate(name, [this, name, setup](GameObject& parent) -> BaseWindow& {
            ++made[name];
            // The object bears the template's name, which is what StackNames reports.
            GameObject& o = world.CreateUiObject(name, &parent);
            o.Rect()->Stretch();
            W& w = o.template AddComponent<W>();
            // Runs for each window made, so one made again gets the same settings as the first.
            setup(w);
            return w;
        });
    }

    // W has to match the type registered under the name, as the result of the cast is dereferenced
    // unchecked.
    template <class W = RecordingWindow>
    W& Get(const std::string& name) { return *dynamic_cast<W*>(manager->Template(name)); }
    MenuWindow& Menu() { return Get<MenuWindow>(WindowManager::Templates::Menu); }

    std::vector<std::string> StackNames() const {
        std::vector<std::string> names;
        // Names come from the bottom of the stack to the top.
        for (BaseWindow* w : manager->OpenedWindows()) names.push_back(w->Object().Name());
        return names;
    }
};

} // namespace pg::windowtest
