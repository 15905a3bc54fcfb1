#include "app/startup/MainManager.h"

#include <chrono>

#include "app/AppServices.h"
#include "app/windows/GdprWindow.h"
#include "data/localization/DeviceLocale.h"
#include "data/localization/LocalizationManager.h"
#include "data/net/InternetManager.h"
#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "services/ui/Toasts.h"
#include "services/windows/WindowManager.h"

#include <chrono>

namespace pg {
namespace {
MainManager* instance = nullptr;

// Taken when the program's code is loaded, before main: start-up steps are logged with the
// milliseconds since then.
const std::chrono::steady_clock::time_point loaded = std::chrono::steady_clock::now();

void Step(std::string_view line) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loaded).count();
    Log::Info(std::string("[initialization] ") + std::string(line) + " (" + std::to_string(ms) + " ms)");
}
} // namespace

MainManager* MainManager::Instance() { return instance; }

void MainManager::Awake() {
    instance = this;
    services_ = &AppServices::Get();
}

void MainManager::OnDestroy() {
    // A newer manager may have taken the pointer in its Awake; the older one must not clear it
    // then.
    if (instance == this) instance = nullptr;
}

void MainManager::Start() {
    // Numbers are formatted with the invariant "." everywhere (the process never sets a locale
    // for numbers); one finger at a time; 60 frames per second are the backend's.
    CheckDataFolder();
    StartRoutine(life_, StartUp());
    services_->RemoteConfig().CallAfterFetching([] {
        if (AppServices::Started() && AppServices::Get().RemoteConfig().GetValueInt(RemoteConfigs::anr_catcher_enable) > 0)
            Log::Info("[device] hang detector on");
    });
    Log::Info("[device] status bar shown, colour 0 (transparent)");
}

void MainManager::CheckDataFolder() {
    std::filesystem::path probe = paths::PrivateFolder() / ".write-check";
    if (auto written = files::WriteAtomic(probe, std::string_view("ok")); !written) {
        Log::Error("[initialization] the data folder " + paths::PrivateFolder().string() +
                   " cannot be written (" + written.Message() + "): progress and settings last only for this run");
        // Told in the player's language, once the table is at hand (it is read a moment later).
        StartRoutine(life_, []() -> Task<> {
            co_await WaitUntil([] { return LocalizationManager::Instance() != nullptr; });
            Toasts::Show(LocalizationManager::Text("toast_data_not_writable"));
        }());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
}

void MainManager::Update(float) {
    // One queued analytics event leaves per frame (once the player has consented).
    services_->Analytics().Tick();
}

RoutineId MainManager::RunRoutine(Task<> task) { return StartRoutine(life_, std::move(task)); }

void MainManager::StopRoutineById(RoutineId id) {
    if (id) StopRoutine(id);
}

// An intent other than "1" or "0" is treated like no intent. With no intent, the flag set and 3
// pictures in progress the result is MyWorks; with 0 in progress it is Library. Intent "0" gives
// Library even with pictures in progress.
MenuWindowTabType MainManager::ChooseStartTab(const std::optional<std::string>& intent, bool startingFromMyWorks,
                                              std::size_t inProgress) {
    if (intent && *intent == "1") return MenuWindowTabType::Daily;
    if (intent && *intent == "0") return MenuWindowTabType::Library;
    return startingFromMyWorks && inProgress > 0 ? MenuWindowTabType::MyWorks : MenuWindowTabType::Library;
}

Task<> MainManager::After(double seconds, void (MainManager::*action)()) {
    co_await Delay(seconds);
    (this->*action)();
}

Task<> MainManager::NotificationsStartUp() {
    co_await Delay(2.0);
    ApplicationData& app = services_->AppData();
    auto consented = [&app] { return app.GdprAccepted.Value(); };
    co_await WaitUntil(consented);
    services_->Notifications().ScheduleNewSessionNotifications();
}

Task<> MainManager::StartUp() {
    AppServices& s = *services_;
    SplashWindowBase* splash = splashWindow;
    // The splash fades in while the services come up: nothing below needs it on screen, and the
    // fade-out waits for the fade-in to end.
    if (splash) splash->Activate();

    Step("splash");
    splashActivateTime_ = s.Clock().Now().UnixSeconds();
    StartRoutine(life_, After(0.5, &MainManager::NextSessionFirst));
    StartRoutine(life_, NotificationsStartUp());
    co_await NextFrame();

    // Offline there is nothing to wait for: the kept and default values serve until the service
    // has come up (a few frames on).
    if (InternetManager::CheckInternetConnection()) {
        Step("wait remote config");
        co_await s.RemoteConfig().WaitInitializing(1.0);
        Step("wait remote config done");
    } else {
        Step("offline: no wait for remote config");
    }
    // Everything from here on reads this start's session index (the skin, the first start's
    // tutorial), so the session is counted now when its timer has not come yet (it then does
    // nothing): the menu need not wait for it.
    NextSessionFirst();
    if (s.AppData().SessionIndex.Value() > 1) {
        ApplicationData* app = &s.AppData();
        RemoteConfigService* remote = &s.RemoteConfig();
        remote->CallAfterUpdateAndNow([app, remote] { app->UpdateABTestSkin(*remote); });
    }
    Step("data manager init");
    DataManager& data = s.CreateDataManager();
    co_await NextFrame();

    Step("lockit get");
    data.GetLockitInfo([](std::shared_ptr<LockitInfo> lockit) {
        LocalizationManager::Init(std::move(lockit), DeviceLocale());
    });
    co_await NextFrame();

    Step("init analytics");
    s.Analytics().Init();
    if (s.AppData().GdprAccepted.Value()) {
        Step("GDPR skip");
        co_await NextFrame();
    } else {
        Step("GDPR need to accept. Open GDPR window");
        WindowManager* windows = WindowManager::Instance();
        auto* gdpr = windows ? dynamic_cast<GdprWindow*>(windows->OpenGdprWindow()) : nullptr;
        if (gdpr) gdpr->Init();
        Step("GDPR window init");
        ApplicationData* app = &s.AppData();
        auto waiting = [app, gdpr] { return !app->GdprAccepted.Value() || (gdpr && gdpr->State() == WindowState::Active); };
        co_await WaitWhile(waiting);
        co_await NextFrame();
    }

    Step("init ads");
    s.Ads().Create();
    if (WindowManager* windows = WindowManager::Instance()) windows->Banner = s.Ads().Banner();
    co_await NextFrame();

    Step("init library");
    co_await InitLibrary();

    Step("init audio");
    s.Audio().Create();
    if (!s.RemoteConfig().Initialized())
        Log::Warning("[initialization] analytics starts before remote configuration is initialised");
    inited_ = true;
    co_await NextFrame();

    s.Notifications().RegisterChannel();
    std::optional<std::string> intent = s.Notifications().OpenedIntent();
    if (!intent) Step("load scene menu");
    bool fromWorks = s.RemoteConfig().GetValueInt(RemoteConfigs::starting_from_my_works) == 1;
    if (fromWorks && !intent && s.Progress() && s.Progress()->Ready()) {
        // The pictures in progress are known once the device's library has reached the progress
        // store (a background read): give it some seconds of real time before deciding without it.
        ProgressManager* progress = s.Progress();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto libraryKnown = [progress, until] {
            return !progress->GetAllImages().Empty() || std::chrono::steady_clock::now() > until;
        };
        co_await WaitUntil(libraryKnown);
    }
    std::size_t inProgress = s.Progress() && s.Progress()->Ready() ? s.Progress()->GetInProgressImages().Count() : 0;
    MenuWindowTabType tab = ChooseStartTab(intent, fromWorks, inProgress);
    bool loaded = false;
    auto args = std::make_shared<MenuSceneArgs>(tab);
    co_await SceneManager::LoadScene(args, [&loaded] { loaded = true; });
    auto sceneLoaded = [&loaded] { return loaded; };
    co_await WaitUntil(sceneLoaded);
    co_await NextFrame();

    // The menu is ready: the splash fades out from wherever its fade-in has got to.
    Step("splash deactivate");
    if (splash) {
        splash->Deactivate();
        auto hidden = [splash] { return splash->State() == WindowState::Inactive; };
        co_await WaitUntil(hidden);
    }
    if (WindowManager* windows = WindowManager::Instance()) {
        windows->Banner = s.Ads().Banner();
        windows->UpdateBanner();
    }
    UpdateAutoLock();
    Step("init complete");
    complete_ = true;
}

// The order matters: the library manager is built on the progress manager, and s.Data() is used
// unchecked, so the data manager must exist already. The player's own pictures come last because
// their store picks up the library, data and progress services when it initialises.
Task<> MainManager::InitLibrary() {
    AppServices& s = *services_;
    ProgressManager* progress =
        co_await ProgressManager::CreateProgressManager(ProgressSettings::FromApplication(s.AppData(), s.RemoteConfig(), s.Clock()));
    LibraryManager& library = s.CreateLibraryManager(*progress);
    LibraryManager* target = &library;
    s.Data()->GetLibraryInfo([target](std::shared_ptr<LibraryInfo> info) { target->SetLibrary(std::move(info)); });
    co_await s.UserPictures().Initialize();
}

void MainManager::UpdateAutoLock() { Log::Info("[device] screen sleep follows the system setting"); }

void MainManager::NextSessionFirst() {
    if (sessionCounted_) return;
    services_->AppData().NextSession(services_->Analytics());
    sessionCounted_ = true;
    OnApplicationPause(false);
}

void MainManager::NextSession() {
    AppServices& s = *services_;
    s.AppData().NextSession(s.Analytics());
    if (s.Data() && s.Library()) {
        LibraryManager* library = s.Library();
        s.Data()->GetLibraryInfo([library](std::shared_ptr<LibraryInfo> info) { library->SetLibrary(std::move(info)); });
    }
}

void MainManager::OnApplicationPause(bool paused) {
    AppServices& s = *services_;
    if (!paused) Log::Info("[attribution] application activated");
    Log::Info("OnApplicationPause");
    if (!inited_) return;
    if (paused) {
        pauseTime_ = s.Clock().Now();
        s.Notifications().SchedulePauseNotifications();
        return;
    }
    // The block is used up by one return, which also leaves the notifications as they are.
    if (blockedNewSession_) {
        blockedNewSession_ = false;
        return;
    }
    std::int64_t limit = s.RemoteConfig().GetValueInt(RemoteConfigs::app_new_session_start);
    DateTime now = s.Clock().Now();
    // The limit is in seconds and must be exceeded. With a limit of 300, a return after exactly
    // 300 s continues the session and one after 301 s is a long absence. A clock set back behind
    // the pause time does not count as an absence.
    bool longAbsence = now > pauseTime_ && (now.Ticks - pauseTime_.Ticks) > limit * DateTime::TicksPerSecond;
    // Back to the "not paused" value, so a second return without a pause between them cannot count
    // the same absence again.
    pauseTime_ = DateTime{DateTime::MaxTicks, DateTimeKind::Local};
    if (longAbsence) {
        WindowManager* windows = WindowManager::Instance();
        // With a rewarded or full-screen ad in play, or without a window manager, a long absence
        // starts no session. Otherwise the return to the menu begins first and NextSession follows
        // half a second later.
        if (!s.Ads().IsRewardOrInter() && windows) {
            if (BannerControl* banner = s.Ads().Banner()) banner->HideBanner();
            StartRoutine(life_, windows->ReturnToMenuCauseNewSession());
            StartRoutine(life_, After(0.5, &MainManager::NextSession));
        }
    }
    s.Notifications().ScheduleNewSessionNotifications();
}

} // namespace pg
