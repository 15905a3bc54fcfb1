// The window stack: opening, closing, going home, the back key, the banner and the unwinding of a
// new session, on a headless world.
#include "WindowStackFixture.h"

#include "engine/time/Routines.h"

#include <gtest/gtest.h>

namespace pg::windowtest {
using Names = std::vector<std::string>;

// Opening a window that is already in the stack unwinds down to it instead of adding a second
// entry.
TEST_F(WindowStack, ReopeningTheMenuClosesWhatIsAboveIt) {
    manager->OpenMenuWindow();
    manager->OpenSettingsWindow();
    manager->OpenRestartWindow();
    EXPECT_EQ(StackNames(), (Names{"library_window", "settings_window", "restart_window"}));
    // The first opening has already counted, so the check below compares with this number.
    int before = Menu().Seen.Activate;

    manager->OpenMenuWindow();
    EXPECT_EQ(StackNames(), Names{"library_window"});
    EXPECT_EQ(Menu().Seen.Activate, before + 1);
    EXPECT_EQ(Get(WindowManager::Templates::Settings).Seen.Deactivate, 1);
    EXPECT_EQ(Get(WindowManager::Templates::Restart).Seen.Deactivate, 1);
    // The opened window is drawn last among its siblings.
    EXPECT_EQ(Menu().Object().SiblingIndex(), int(canvas.ChildCount()) - 1);
}

TEST_F(WindowStack, GameOverMenuKeepsTheMenuAndGoingHomeRemovesOnlyTheGame) {
    manager->OpenMenuWindow();
    manager->OpenGameWindow();
    EXPECT_EQ(Menu().Seen.Deactivate, 1);
    EXPECT_EQ(StackNames(), (Names{"library_window", "game_window"}));
    EXPECT_TRUE(Menu().Object().ActiveSelf()); // the hook only; the menu stays visible

    // Taken after the game covered the menu, so the difference is the one activation caused by
    // going home.
    int activations = Menu().Seen.Activate;
    manager->GoHome();
    EXPECT_EQ(StackNames(), Names{"library_window"});
    EXPECT_EQ(Menu().Seen.Activate, activations + 1);
    EXPECT_EQ(Menu().HomeTabs, 1);
}

TEST_F(WindowStack, GoingHomeWithoutAMenuOpensIt) {
    manager->OpenGameWindow();
    int changes = 0;
    auto link = manager->TopWindowChanged.Add([&] { ++changes; });
    manager->GoHome();
    EXPECT_EQ(StackNames(), Names{"library_window"});
    EXPECT_EQ(Menu().HomeTabs, 1);
    // Replacing the game with a newly opened menu counts as a single change of the top window.
    EXPECT_EQ(changes, 1);
}

TEST_F(WindowStack, ClosingUpdatesTheWindowBelowOnlyWhenTheClosedOneAsks) {
    // Of these three, Restart alone keeps UpdatePrevious, so it alone activates the menu on
    // closing. The way it closes picks the hook: CloseMe gives OnActivate(false), CloseSilent
    // gives OnActivate(true).
    struct Case {
        const char* Template;
        bool Silent;
        int Loud, Quiet; // OnActivate(false) and OnActivate(true) on the menu
    };
    for (Case c : {Case{WindowManager::Templates::Rate, false, 0, 0}, Case{WindowManager::Templates::Settings, true, 0, 0},
                   Case{WindowManager::Templates::Restart, false, 1, 0}, Case{WindowManager::Templates::Restart, true, 0, 1}}) {
        SCOPED_TRACE(std::string(c.Template) + (c.Silent ? " silent" : ""));
        manager->OpenMenuWindow();
        manager->Template(c.Template);
        manager->OpenWindowInternal(*manager->Template(c.Template), false, false);
        // The menu is reused from case to case and its counts keep growing, hence the copy and the
        // differences.
        Calls before = Menu().Seen;
        BaseWindow& w = *manager->Template(c.Template);
        c.Silent ? w.CloseSilent() : w.CloseMe();
        EXPECT_EQ(Menu().Seen.Activate - before.Activate, c.Loud);
        EXPECT_EQ(Menu().Seen.ActivateSilent - before.ActivateSilent, c.Quiet);
        EXPECT_EQ(StackNames(), Names{"library_window"});
    }
}

TEST_F(WindowStack, ClosingAWindowNotInTheStackStillHidesItAndRaisesTheEvent) {
    RecordingWindow& restart = Get(WindowManager::Templates::Restart);
    // With this style the hide is complete when CloseWindow returns, so no frames have to run
    // before the state is checked.
    restart.Style = ActivateStyle::SetActive;
    // Activated directly and not through the manager, which makes it visible without an entry in
    // the stack.
    restart.Activate();
    int changes = 0;
    auto link = manager->TopWindowChanged.Add([&] { ++changes; });
    manager->CloseWindow(&restart, true);
    EXPECT_EQ(restart.State(), WindowState::Inactive);
    EXPECT_FALSE(restart.Object().ActiveSelf());
    EXPECT_EQ(changes, 1);
}

TEST_F(WindowStack, CloseAllEmptiesTheStack) {
    manager->OpenMenuWindow();
    manager->OpenGameWindow();
    manager->OpenSettingsWindow();
    int changes = 0;
    auto link = manager->TopWindowChanged.Add([&] { ++changes; });
    manager->CloseAll();
    EXPECT_EQ(manager->TopWindow(), nullptr);
    EXPECT_EQ(changes, 4); // one per window, then once more
}

TEST_F(WindowStack, TemplatesAreMadeOnceAndReused) {
    for (int i = 0; i < 3; ++i) {
        manager->OpenRateWindow()->CloseMe();
        // Gives a hide animation time to end, so the next round opens a closed window and not one
        // that is still closing.
        world.Frames(30);
    }
    EXPECT_EQ(made["rate_window"], 1);
    EXPECT_EQ(manager->OpenWindowByType("nothing_like_it"), nullptr); // a missing template is refused
}

TEST_F(WindowStack, ADestroyedWindowLeavesTheStackAndIsMadeAgain) {
    manager->OpenMenuWindow();
    manager->OpenRateWindow()->Object().Destroy();
    // The frame lets the destruction be carried out before the stack is read.
    world.Frame();
    EXPECT_EQ(StackNames(), Names{"library_window"});
    ASSERT_NE(manager->OpenRateWindow(), nullptr);
    // The manager did not hold on to the destroyed window but ran the factory a second time.
    EXPECT_EQ(made["rate_window"], 2);
}

TEST_F(WindowStack, BackKeyAsksTheTopWindow) {
    manager->OpenMenuWindow();
    world.PressBack();
    EXPECT_EQ(StackNames(), Names{"library_window"}); // the menu refuses

    manager->OpenGdprWindow();
    world.PressBack();
    EXPECT_FALSE(Get<GdprWindow>(WindowManager::Templates::Gdpr).WarningShown);
    // The consent window acted on the key but returned false, so it stays open.
    EXPECT_EQ(StackNames(), (Names{"library_window", "gdpr_window"}));

    manager->OpenRestartWindow();
    // RecordingWindow does not override the back handler, so this shows the default: the top
    // window closes.
    world.PressBack();
    EXPECT_EQ(StackNames(), (Names{"library_window", "gdpr_window"}));
}

TEST_F(WindowStack, BannerFollowsTheTopWindowAndHidesUnderTheSplash) {
    RecordingBanner banner;
    // The manager outlives this local object; the pointer is cleared before the test returns.
    manager->Banner = &banner;
    SplashWindow& splash = SplashWindow::Create(canvas, "splash");
    // An active splash would count as covering the screen and hide the banner from the start.
    splash.Object().SetActive(false);

    manager->OpenMenuWindow(); // Enabled
    EXPECT_EQ(banner.Shown, 1);
    manager->OpenRateWindow(); // Disabled
    EXPECT_EQ(banner.Hidden, 1);
    Get(WindowManager::Templates::Rate).Banner = BannerState::Ignore;
    manager->UpdateBanner();
    // Still one show and one hide: Ignore leaves the banner as the previous window had it.
    EXPECT_EQ(banner.Shown + banner.Hidden, 2);

    splash.Activate();
    manager->OpenGameWindow(); // Enabled, but the splash covers the screen
    EXPECT_EQ(banner.Shown, 1);
    EXPECT_EQ(banner.Hidden, 2);

    manager->Banner = nullptr; // before the advertising manager exists nothing happens
    manager->CloseAll();
}

TEST_F(WindowStack, BottomAndRightSlideTheirContent) {
    // Fetched before it is opened, so that its size can be read and its style chosen first.
    RecordingWindow& w = Get(WindowManager::Templates::Restart);
    world.Frame(); // the canvas places its windows
    const float h = w.Object().Rect()->Size().y, width = w.Object().Rect()->Size().x;
    // With a height of 0 the position checks below would hold without any movement.
    ASSERT_GT(h, 0);
    auto y = [&] { return w.Object().Rect()->AnchoredPosition().y; };
    auto x = [&] { return w.Object().Rect()->AnchoredPosition().x; };

    w.Style = ActivateStyle::Bottom;
    manager->OpenRestartWindow();
    EXPECT_FLOAT_EQ(y(), -h);
    world.Frames(9, 1.0f / 60); // 0.15 s: 1 − (1 − 0.5)² of the way
    // Half of the 0.3 s slide has passed and the easing has covered 0.75 of the way, so a quarter
    // of the height remains.
    EXPECT_NEAR(y(), -h * 0.25f, 0.5f);
    EXPECT_EQ(w.Seen.Activated, 0);
    // 19 frames in all, about 0.317 s, which is just past the end of the slide.
    world.Frames(10, 1.0f / 60);
    EXPECT_FLOAT_EQ(y(), 0);
    EXPECT_EQ(w.Seen.Activated, 1);

    w.CloseMe();
    EXPECT_EQ(w.Seen.Deactivate, 1); // at once, while the animation runs
    // The hook has run, but the state changes when the slide is over; code that looks at the state
    // sees an active window until then.
    EXPECT_EQ(w.State(), WindowState::Active);
    world.Frames(9, 1.0f / 60); // t² of the way
    // Closing speeds up as it goes: at half time it has covered 0.25 of the way down, which
    // happens to be the same position as halfway through opening.
    EXPECT_NEAR(y(), -h * 0.25f, 0.5f);
    world.Frames(10, 1.0f / 60);
    EXPECT_FLOAT_EQ(y(), -h);
    EXPECT_EQ(w.State(), WindowState::Inactive);
    EXPECT_FALSE(w.Object().ActiveSelf());

    w.Style = ActivateStyle::Right;
    manager->OpenRestartWindow();
    EXPECT_FLOAT_EQ(x(), width);
    world.Frames(6, 1.0f / 60); // 0.1 s, linear
    // This slide takes 0.2 s at constant speed, so six frames bring it exactly halfway.
    EXPECT_NEAR(x(), width * 0.5f, 0.5f);
    world.Frames(7, 1.0f / 60);
    EXPECT_FLOAT_EQ(x(), 0);
    // The count runs on from the first opening, which gave 1.
    EXPECT_EQ(w.Seen.Activated, 2);
}

TEST_F(WindowStack, ReopeningDuringTheHideKeepsTheWindowShown) {
    RecordingWindow& w = Get(WindowManager::Templates::Restart);
    w.Style = ActivateStyle::Bottom;
    manager->OpenRestartWindow();
    world.Frames(30);
    w.CloseMe();
    world.Frames(5);
    manager->OpenRestartWindow();
    // Long enough for a leftover hide to reach its end. Had reopening not cancelled it, the window
    // would be inactive or off its place by now.
    world.Frames(60);
    EXPECT_EQ(w.State(), WindowState::Active);
    EXPECT_TRUE(w.Object().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(w.Object().Rect()->AnchoredPosition().y, 0);
}

class NewSession : public WindowStack {
protected:
    SplashWindow* splash = nullptr;
    // The base part comes first: it sets up the canvas and the manager that the splash is used
    // with.
    void SetUp() override {
        WindowStack::SetUp();
        splash = &SplashWindow::Create(canvas, "splash");
        splash->Object().SetActive(false);
    }
    // Plays the return to the menu from the stack that the test has built, so the windows must be
    // opened before the call.
    void Run() {
        int changes = 0;
        auto link = manager->TopWindowChanged.Add([&] { ++changes; });
        StartRoutine(world.Root().Life(), manager->ReturnToMenuCauseNewSession());
        world.Frames(2);
        EXPECT_NE(splash->State(), WindowState::Inactive); // covering while the stack unwinds
        // Taken after two frames, so events raised while the stack unwinds are left out and
        // exactly one more has to follow.
        int before = changes;
        // A second plus the fade, with 0.1 s to spare, after which the splash must be gone.
        world.RunFor(1.0 + SplashWindow::FadeTime + 0.1);
        EXPECT_EQ(splash->State(), WindowState::Inactive);
        EXPECT_EQ(changes, before + 1);
    }
};

TEST_F(NewSession, UnwindsToTheMenuAndSelectsTheTab) {
    manager->OpenMenuWindow();
    manager->OpenGameWindow();
    manager->OpenRestartWindow();
    Run();
    EXPECT_EQ(StackNames(), Names{"library_window"});
    EXPECT_EQ(Menu().Tabs, std::vector<MenuWindowTabType>{MenuWindowTabType::Library});
}

// A handled key normally means progress. Here the top window stays the same after it, and the
// routine has to notice that instead of pressing back for ever.
TEST_F(NewSession, EndsWhenABackHandlerLeavesTheTopUnchanged) {
    manager->OpenGameWindow();
    Get<GameWindow>(WindowManager::Templates::Game).Busy = true; // handles back without closing
    Run();
    EXPECT_EQ(StackNames(), (Names{"game_window", "library_window"})); // the menu is opened over it
    // The tab is selected even though the unwinding did not reach an empty stack or a menu.
    EXPECT_EQ(Menu().Tabs.size(), 1u);
}

TEST_F(NewSession, StopsAtTheConsentWindow) {
    manager->OpenMenuWindow();
    manager->OpenGdprWindow();
    Run();
    // The consent window refuses; the menu is opened again, which closes it.
    EXPECT_EQ(StackNames(), Names{"library_window"});
    // Shows that the unwinding did ask the consent window, whose handler hid the warning, before
    // the menu closed it. In the test above no menu lay in the stack, so the game stayed
    // underneath.
    EXPECT_FALSE(Get<GdprWindow>(WindowManager::Templates::Gdpr).WarningShown);
}

} // namespace pg::windowtest
