#include "app/GameWiring.h"

#include "app/AppServices.h"
#include "app/startup/MainManager.h"
#include "data/content/DataManager.h"
#include "data/localization/LocalizationManager.h"
#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "game/Gamer.h"
#include "game/windows/GameWindow.h"
#include "services/script/StateProviders.h"

#include <cstdio>

namespace pg {

namespace {

GameServices MakeServices(AppServices& s, const GameWiringOptions& options) {
    GameServices g;
    g.Store = &s.Store();
    g.Remote = &s.RemoteConfig();
    g.AppData = &s.AppData();
    g.Analytics = &s.Analytics();
    g.Tools = &s.Tools();
    g.Ads = &s.Ads();
    g.Audio = &s.Audio();
    g.Progress = s.Progress();
    g.Clock = &s.Clock();
    g.Developer = options.Developer;
    g.ToWindow = options.ToWindow;
    g.Renderer = options.Renderer;
    g.Text = [](std::string_view key) { return LocalizationManager::Text(key); };
    AppServices* root = &s;
    g.GetImage = [root](std::string key, GameServices::ImageCallback done) {
        if (DataManager* data = root->Data()) data->GetImage(std::move(key), std::move(done));
        else done(nullptr);
    };
    return g;
}

// Waits for start-up, then opens the picture named on the command line.
class OpenOnStart final : public Component {
public:
    std::string Key;
    AppServices* Services = nullptr;

protected:
    void Start() override { StartRoutine(life_, Run()); }

private:
    Task<> Run() {
        auto started = [] { return MainManager::Instance() && MainManager::Instance()->StartupComplete(); };
        co_await WaitUntil(started);
        // The menu scene opens its window first; the game goes over it.
        co_await Delay(0.3);
        ProgressManager* progress = Services->Progress();
        ImageInfoPtr info = progress && progress->Ready() ? progress->GetImageInfo(Key) : nullptr;
        if (!info) {
            std::fprintf(stderr, "pixelgem: --open %s: no picture with that key; showing the menu\n", Key.c_str());
            Log::Error("[game] --open " + Key + ": no picture with that key");
            co_return;
        }
        Services->PictureOpener().StartLevel(info, LevelStartSource::main);
    }
    Lifetime life_;
};

} // namespace

void WireGame(World& world, AppServices& services, GameWiringOptions options) {
    AppServices* root = &services;
    auto opener = std::make_unique<Gamer>(MakeServices(services, options));
    IPictureOpener* raw = opener.get();
    services.SetPictureOpener(std::move(opener));
    // The windows are made on first use, after start-up: their services are taken then, when the
    // progress store and the content loader exist.
    GameWiringOptions kept = options;
    // Scripted play's "game" member is null until the game window exists (it then answers itself).
    static script::StateRegistration none;
    none = script::StateProviders::Add("game", [] { return json::Value(nullptr); });
    Gamer::RegisterWindows([root, kept] { return MakeServices(*root, kept); }, raw);
    if (options.Open) {
        GameObject& o = world.CreateObject("open_on_start");
        auto& open = o.AddComponent<OpenOnStart>();
        open.Key = *options.Open;
        open.Services = &services;
    }
}

void GameOnApplicationPause(bool paused) {
    if (GameWindow* game = GameWindow::Live()) game->OnApplicationPause(paused);
}

void GameOnExit() {
    if (GameWindow* game = GameWindow::Live()) game->SaveAsLeaving();
}

} // namespace pg
