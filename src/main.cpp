// pixelgem: the game's window. See README.md for the flags and keys.
#include "app/AppServices.h"
#include "app/GameWiring.h"
#include "app/LaunchOptions.h"
#include "app/script/ScriptRunner.h"
#include "app/startup/AppScenes.h"
#include "app/startup/GameServicesSetup.h"
#include "app/startup/MainManager.h"
#include "app/startup/PhotoFlowSetup.h"
#include "backend/SdlApp.h"
#include "backend/SdlVibrator.h"
#include "data/localization/DeviceLocale.h"
#include "data/net/InternetManager.h"
#include "data/progress/ProgressManager.h"
#include "engine/LiveCounts.h"
#include "base/Log.h"
#include "engine/World.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "platform/QuitSignals.h"
#include "services/script/StateProviders.h"
#include "services/seams/Browser.h"
#include "services/windows/WindowManager.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Scripted play drives the SDL window the way a player would.
class SdlScriptHost final : public pg::script::ScriptHost {
public:
    explicit SdlScriptHost(pg::backend::SdlApp& app) : app_(app) {}
    void Pointer(pg::PointerAction action, pg::Vec2 window) override { app_.InjectPointer(action, window.x, window.y); }
    // An unknown name comes back as an error instead of stopping the run. The message quotes at
    // most the first 40 characters, so a long bad token stays readable.
    pg::Result<void> Key(const std::string& name, std::uint8_t mods) override {
        if (app_.InjectKey(name, mods)) return {};
        return pg::Error("unknown key \"" + name.substr(0, 40) + "\" (an SDL key name: Escape, Return, Tab, Left, F11, a letter, ...)");
    }
    pg::Result<void> PadButton(const std::string& name, bool pressed) override { return app_.InjectPadButton(name, pressed); }
    pg::Result<void> PadAxis(const std::string& name, float value) override { return app_.InjectPadAxis(name, value); }
    void Wheel(pg::Vec2 window, float notches) override { app_.InjectWheel(window.x, window.y, notches); }
    void Focus(bool lost) override { app_.SetBackground(lost); }
    void Resize(int width, int height) override { app_.Resize(width, height); }
    // Unlike the other calls here, this goes to the application services rather than the window,
    // so the services must be running.
    void AdvanceClock(std::int64_t seconds) override { pg::AppServices::Get().AdvanceClock(seconds); }
    // The callback is handed over before the frame is requested, so it is already in place when
    // the picture is written.
    void Screenshot(std::filesystem::path file, std::function<void(pg::Result<void>)> done) override {
        app_.OnScreenshotWritten(std::move(done));
        app_.ScreenshotNextFrame(std::move(file));
    }
    pg::Vec2 ToWindow(pg::Vec2 screen) const override { return app_.ToWindow(screen); }
    void Quit() override { app_.RequestQuit(); }

private:
    // Borrowed, not owned: main destroys the host before it destroys the app.
    pg::backend::SdlApp& app_;
};

} // namespace

// Exit codes: 2 for a bad flag, log level or locale, 1 when the folder is in use or the window
// cannot be created, 0 after help or version, otherwise whatever the main loop returns.
int main(int argc, char** argv) {
    auto parsed = pg::LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "pixelgem: %s\n%s", parsed.Message().c_str(), pg::LaunchOptions::Usage().c_str());
        return 2;
    }
    // Help and version are answered before the folder lock is tried, so they work while the game
    // is running.
    if (parsed->Help) {
        std::fputs(pg::LaunchOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (parsed->Version) {
        std::printf("pixelgem %s\n", std::string(pg::ApplicationVersion()).c_str());
        return 0;
    }
    auto level = parsed->LogLevelFrom(std::getenv("PIXELGEM_LOG"));
    if (!level) {
        std::fprintf(stderr, "pixelgem: %s\n", level.Message().c_str());
        return 2;
    }
    pg::Log::SetMinLevel(*level);
    // The parsed result is moved from here, so everything below must read options and not parsed.
    pg::LaunchOptions options = std::move(*parsed);
    pg::LaunchOptions::SetCurrent(options);
    // Must come before PrivateFolder() is read below, or the lock would be taken on the default
    // folder instead of the chosen one.
    if (options.DataDir) pg::paths::SetPrivateFolder(*options.DataDir);
    // One copy of the game per private folder, held until the process ends.
    pg::files::FolderLock folderLock;
    const std::filesystem::path privateFolder = pg::paths::PrivateFolder();
    // Three outcomes: in use by another copy ends the run, not lockable for some other reason only
    // warns, and held goes on silently.
    if (auto lock = folderLock.Acquire(privateFolder); lock.InUse) {
        // A holder of 4312 gives " (process 4312)"; zero or less means no number to show and adds
        // nothing.
        std::string holder = lock.Holder > 0 ? " (process " + std::to_string(lock.Holder) + ")" : "";
        std::fprintf(stderr, "pixelgem: the game is already running with the folder %s%s; close it first\n",
                     privateFolder.string().c_str(), holder.c_str());
        return 1;
    } else if (!lock.Held) {
        pg::Log::Warning("[app] the private folder cannot be locked (" + lock.Message +
                         "); a second copy of the game would not be noticed");
    }
    // Nothing of ours writes yet: any temporary file in the folders is left from an interrupted write.
    std::size_t stale = 0;
    std::set<std::filesystem::path> swept;
    // These folders may be the same path. insert().second is false for a repeat, so if two of the
    // four match, three sweeps run and no file is counted twice.
    for (const auto& folder : {privateFolder, pg::paths::ConfigFolder(), pg::paths::CacheFolder(), pg::paths::StateFolder()})
        if (swept.insert(folder).second) stale += pg::files::RemoveLeftoverTemps(folder);
    if (stale > 0) pg::Log::Info("[app] removed " + std::to_string(stale) + " temporary files left by interrupted writes");
    // Files an earlier version kept in the data folder go to the folders of their kind, once.
    for (const std::string& problem : pg::paths::MoveToKindFolders()) pg::Log::Warning("[app] " + problem);
    if (options.Offline) pg::InternetManager::SetForcedOffline(true);
    if (options.AssumeOnline) pg::InternetManager::SetAssumeOnline(true);
    // An empty locale leaves the device's own in force. A refused one ends the run, by which time
    // the folder is already locked and swept.
    if (!options.Locale.empty() && !pg::SetDeviceLocaleOverride(options.Locale)) {
        std::fprintf(stderr, "pixelgem: --locale %s is not a language tag (a language of 2 or 3 letters and an optional region: de, de-DE, de_DE)\n",
                     options.Locale.c_str());
        return 2;
    }
    pg::Log::Info("[app] shipped content: " + pg::paths::AssetsFolder().string());
    // --now: the game's dates start at the given time instead of the system's.
    std::unique_ptr<pg::StartingWallClock> startClock;
    pg::AppServices::Options serviceOptions;
    if (options.Now) {
        startClock = std::make_unique<pg::StartingWallClock>(*options.Now);
        // The services get a bare pointer. startClock is a local of main declared before they
        // start, so it outlives the Stop() at the end.
        serviceOptions.Clock = startClock.get();
    }
    pg::AppServices& services = pg::AppServices::Start(std::move(serviceOptions));
    services.Notifications().SetOpenedIntent(options.Notification);

    pg::World world;
    pg::backend::AppOptions appOptions;
    appOptions.ScreenshotAfter = options.ScreenshotAfter;
    appOptions.ScreenshotFile = options.ScreenshotFile;
    appOptions.FixedStep = options.FixedStep;
    appOptions.IconFile = pg::paths::IconFile(appOptions.AppId);
    appOptions.WindowFile = pg::paths::StateFolder() / "window.json";
    // SizeGiven is set only here, which lets the app tell a size asked for on the command line
    // from its default one.
    if (options.WindowSize) {
        appOptions.Width = options.WindowSize->first;
        appOptions.Height = options.WindowSize->second;
        appOptions.SizeGiven = true;
    }
    // Each manager is looked up at the moment of the call because this is set before the game is
    // built, so a pause may arrive while some of them do not exist.
    appOptions.OnPause = [](bool paused) {
        if (pg::MainManager* main = pg::MainManager::Instance()) main->OnApplicationPause(paused);
        if (pg::InternetManager::HasInstance()) pg::InternetManager::Instance().OnApplicationPause(paused);
        pg::GameOnApplicationPause(paused);
        // Last: the game's own pause may have saved; the process may not come back.
        if (pg::ProgressManager* progress = pg::ProgressManager::Instance()) progress->OnApplicationPause(paused);
    };
    // The result holds an owning pointer: app->get() borrows the window, **app is the window
    // itself, and app.Value().reset() destroys it during shutdown.
    auto app = pg::backend::SdlApp::Create(world, appOptions);
    if (!app) {
        std::fprintf(stderr, "pixelgem: %s\n", app.Message().c_str());
        return 1;
    }
    // With a fixed step the services read the world's time, so their clock advances with the
    // frames and not with real time. The lambda refers to world, which outlives the services.
    if (options.FixedStep) services.UseFrameClock([&world] { return world.GetClock().UnscaledTime(); });
    // SDL_OpenURL returns 0 on success, so the comparison turns it into true for opened.
    pg::browser::SetOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });

    pg::backend::SdlVibrator vibrator;
    vibrator.Open();
    pg::backend::SdlApp* window = app->get();
    auto gameServices = pg::InstallGameServices(world, services, {vibrator, options.AdsFill, [window] { window->Raise(); }});

    pg::RegisterAppWindows(services);
    pg::BuildGame(world, services);
    pg::backend::SdlApp* sdl = app->get();
    pg::WireGame(world, services,
                 {options.Developer, options.Open, [sdl](pg::Vec2 screen) { return sdl->ToWindow(screen); },
                  &sdl->Device()});
    pg::InstallPhotoFlow(services, {options.CameraFrames, options.Photo});

    // The runner works through the host, so the host is created first and destroyed last.
    std::unique_ptr<SdlScriptHost> host;
    std::unique_ptr<pg::script::ScriptRunner> runner;
    // Scripted play's "memory" (what is alive, for finding leaks in long runs) and "frames" (real
    // frame times since the previous state, for runs against a failing server).
    pg::script::StateRegistration memoryState, framesState, savesState;
    // The registrations above stay empty without a script; resetting them at shutdown happens
    // either way.
    if (options.Script) {
        memoryState = pg::script::StateProviders::Add("memory", [sdl] {
            pg::json::Value memory = pg::json::Value::object();
            memory["objects"] = pg::LiveObjectCount();
            memory["textures"] = pg::LiveTextureCount();
            memory["deviceTextures"] = sdl->Device().TextureCount();
            return memory;
        });
        framesState = pg::script::StateProviders::Add("frames", [sdl] {
            auto times = sdl->TakeFrameTimes();
            pg::json::Value frames = pg::json::Value::object();
            frames["count"] = times.Frames;
            // Seconds to milliseconds: a longest frame of 0.025 is reported as 25.
            frames["longestMs"] = times.LongestSeconds * 1000.0;
            return frames;
        });
        // Progress saves on their way to the disk, and how they ended so far.
        savesState = pg::script::StateProviders::Add("saves", [] {
            pg::json::Value saves = pg::json::Value::object();
            const pg::ProgressManager* progress = pg::ProgressManager::Instance();
            // With no progress manager the script still gets all three fields, with default counts
            // and nothing pending.
            auto totals = progress ? progress->WriteTotals() : pg::files::WriteQueue::Counts{};
            saves["pending"] = progress ? std::int64_t(progress->PendingWrites()) : 0;
            saves["written"] = std::int64_t(totals.Written);
            saves["failed"] = std::int64_t(totals.Failed);
            return saves;
        });
        host = std::make_unique<SdlScriptHost>(**app);
        runner = std::make_unique<pg::script::ScriptRunner>(world, *host, *options.Script);
        runner->Start();
        // At a fixed step, game time runs only while the script has a command to carry out.
        if (options.FixedStep) sdl->SetFrameGate([r = runner.get()] { return r->WaitingForInput(0.02); });
    }

    // Every way out (the window closed, quit, the end of the script, a signal to end) comes back
    // here and saves the open picture as leaving it does.
    pg::quitsignals::Install();
    // Blocks until the game ends; the shutdown below depends on its order.
    int code = (*app)->Run();
    // Leaving the game may queue a last save, so the flush has to come after it to get that save
    // to disk.
    pg::GameOnExit();
    if (pg::ProgressManager* progress = pg::ProgressManager::Instance()) progress->Flush();
    // The memory and frames providers hold a bare pointer to the window, so they are withdrawn
    // before it is destroyed.
    memoryState.Reset();
    framesState.Reset();
    savesState.Reset();
    // The frame gate, when set, still points at the runner. The loop has returned, so no frame may
    // be run from here on.
    runner.reset();
    host.reset();
    pg::WindowManager::ClearTemplateSources();
    pg::UninstallPhotoFlow();
    // Pointers to the window taken earlier, such as the one used to raise it, are dead after this.
    app.Value().reset();
    pg::AppServices::Stop();
    gameServices.reset();
    // Locals are destroyed in reverse order, so the folder lock is released after the world is
    // gone and the services have stopped.
    return code;
}
