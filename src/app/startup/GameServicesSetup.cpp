#include "app/startup/GameServicesSetup.h"

#include "ads/AdsManager.h"
#include "ads/AdsVideoCounter.h"
#include "ads/HouseAds.h"
#include "ads/NoAdsOfferWindows.h"
#include "data/localization/LocalizationManager.h"
#include "services/windows/WindowManager.h"
#include "app/AppServices.h"
#include "data/net/InternetManager.h"
#include "services/script/StateProviders.h"
#include "data/notifications/GameNotifications.h"
#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/render/TextureCache.h"
#include "game/windows/GameWindow.h"
#include "menu/MenuWindow.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/image/ImageFiles.h"
#include "model/PictureBounds.h"
#include "platform/notifications/FreedesktopPresenter.h"
#include "services/audio/GameAudio.h"
#include "services/skins/SkinElements.h"

#include <set>

namespace pg {
namespace {

// The pictures' images the house ads show, read and decoded on a worker thread: the downloaded
// copy, else the shipped one. A key that is not a plain file name has none.
struct Previews {
    TextureCache Images{image::DecodeFilesInBackground([](const std::string& key) {
                            std::vector<std::filesystem::path> files;
                            if (!files::IsSafeFileName(key)) return files;
                            files.push_back(paths::DownloadsFolder() / "Images" / (key + ".png"));
                            files.push_back(paths::OwnImagesFolder() / (key + ".png"));
                            files.push_back(paths::AssetsFolder() / "Images" / (key + ".png"));
                            return files;
                        }, TextureFilter::Point, PictureBounds::Limit()),
                        16};
    std::set<std::string> Missing; // keys with no image
    std::function<void()> Answered; // a key's image has been read, or found missing
};

class Host final : public GameServicesHost {
public:
    Host(AppServices& services) : AdFree(services.Store(), services.Clock()), Counter(services.Store(), services.Clock(), AdFree) {}
    ~Host() override { SkinService::Install(nullptr); }
    AdFreeState AdFree;
    AdsVideoCounter Counter;
    NoAdsOfferContext Offers;
    Previews Pictures;
    std::unique_ptr<HouseAdsService> HouseAds;
    script::StateRegistration AdsState;
    script::StateRegistration SettingsState;
    notifications::DesktopNotifications Notifications{
        notifications::DesktopNotifications::DefaultFile(),
        std::make_unique<notifications::FreedesktopPresenter>("pixelgem", "org.pixelgem.pixelgem")};
};

// The picture being painted, or empty text.
std::string PictureOnScreen() {
    const GameWindow* game = GameWindow::Live();
    return game ? game->GetPictureId() : std::string();
}

// Whether an ad may offer the picture: never the one on screen, a finished one or the tutorial
// picture (which opens by itself and is for the first start only).
bool Offerable(AppServices& services, const ImageInfoPtr& image) {
    ProgressManager* progress = services.Progress();
    if (!image || !progress || !progress->Ready()) return false;
    if (image->Key == PictureOnScreen() || progress->IsFinished(image)) return false;
    return image->Key != GameConfig::kTutorialPictureKey;
}

// Starts reading the picture's image unless it is read or being read.
void FetchPreview(Previews& previews, const std::string& key) {
    if (previews.Images.Cached(key) || previews.Images.Fetching(key) || previews.Missing.count(key)) return;
    previews.Images.Get(key, [&previews, key](TexturePtr texture) {
        if (!texture) previews.Missing.insert(key);
        if (previews.Answered) previews.Answered();
    });
}

// The picture the house ads offer: the next library picture to paint that has an image here.
// One whose image is still being read is offered without it (the next offer shows it); one
// found to have none is passed over.
std::optional<HouseAdPicture> NextPicture(AppServices& services, Previews& previews) {
    ProgressManager* progress = services.Progress();
    if (!progress || !progress->Ready()) return std::nullopt;
    for (const ImageInfoPtr& image : progress->GetNextImages(8)) {
        if (!Offerable(services, image) || previews.Missing.count(image->Key)) continue;
        const std::string& key = image->Key;
        FetchPreview(previews, key);
        if (TexturePtr texture = previews.Images.Cached(key))
            return HouseAdPicture{key, LocalizationManager::Text("house_ad_new_picture"), Sprite::FromTexture(texture)};
        if (previews.Images.Fetching(key)) return HouseAdPicture{key, LocalizationManager::Text("house_ad_new_picture"), nullptr};
    }
    return std::nullopt;
}

void InstallAds(World& world, AppServices& services, Host& host, AdsFill fill) {
    HouseAdsService::Options options;
    options.Fill = fill;
    options.NextPicture = [&services, &host] { return NextPicture(services, host.Pictures); };
    options.PreviewOf = [&host](const std::string& key) -> SpritePtr {
        FetchPreview(host.Pictures, key);
        TexturePtr texture = host.Pictures.Images.Cached(key);
        return texture ? Sprite::FromTexture(texture) : nullptr;
    };
    options.OpenPicture = [&services, &host](const std::string& key) {
        ProgressManager* progress = services.Progress();
        ImageInfoPtr image = progress ? progress->GetImageInfo(key) : nullptr;
        // An offer made earlier may have gone stale (that picture is on screen or finished now).
        if (Offerable(services, image)) services.PictureOpener().StartLevel(image, LevelStartSource::main);
        else if (HouseAdsService* house = host.HouseAds.get()) house->RefreshOffer();
    };
    host.HouseAds = std::make_unique<HouseAdsService>(world, std::move(options));
    auto manager = std::make_unique<AdsManager>(AdsManager::Dependencies{
        *host.HouseAds, services.Store(), services.Clock(), services.AppData(), services.RemoteConfig(),
        services.Analytics(), host.AdFree, AdsSettings::LoadDefault(), &services.MainAnalytics(),
        &services.SecondaryAnalytics(), &services.DesignAnalytics(),
        [] {
            const GameWindow* game = GameWindow::Live();
            return game ? game->GetPictureId() : std::string();
        },
        [] { return InternetManager::CheckInternetConnection(); }});
    AdsManager* ads = manager.get();
    // The two ad-free offers: windows of every scene's stack, opened by their class names.
    host.Offers = NoAdsOfferContext{ads, &host.Counter, &host.AdFree, &services.Analytics(), &services.Audio(),
                                    [](std::string_view key) { return LocalizationManager::Text(key); }};
    WindowManager::AddTemplateSource([&host](WindowManager& windows) {
        windows.RegisterTemplate("NoAdsRewardOfferWindow", [&host](GameObject& parent) -> BaseWindow& {
            return NoAdsRewardOfferWindow::Create(parent, host.Offers);
        });
        windows.RegisterTemplate("GetRidOfAdsOfferWindow", [&host](GameObject& parent) -> BaseWindow& {
            return GetRidOfAdsOfferWindow::Create(parent, host.Offers);
        });
    });
    ads->RemoveAdsOpener = [] {
        if (WindowManager* windows = WindowManager::Instance()) windows->OpenWindowByType("NoAdsRewardOfferWindow");
    };
    ads->OfferOpener = [ads](InterstitialPlacement placement, AdsManager::Callback closed) {
        WindowManager* windows = WindowManager::Instance();
        auto* offer = windows ? windows->OpenWindow<GetRidOfAdsOfferWindow>("GetRidOfAdsOfferWindow") : nullptr;
        if (offer) offer->Init(placement, std::move(closed));
        else ads->ShowInterIfAvailable(placement, std::move(closed));
    };
    HouseAdsService* house = host.HouseAds.get();
    host.Pictures.Answered = [house] { house->RefreshOffer(); };
    host.AdsState = script::StateProviders::Add("ads", [house, ads] {
        return json::Value{{"banner", house->BannerShown() ? "shown" : "hidden"},
                           {"interstitial", house->InterstitialShowing()},
                           {"rewarded", house->RewardedShowing()},
                           {"bannerOffer", house->BannerOffer()},
                           {"interstitialOffer", house->InterstitialOffer()},
                           {"adFree", ads->AdFree()},
                           {"personalised", house->PersonalisedAds()}};
    });
    services.SetAds(std::move(manager));
}

} // namespace

std::unique_ptr<GameServicesHost> InstallGameServices(World& world, AppServices& services, GameDevices devices) {
    auto host = std::make_unique<Host>(services);
    SkinService::Install(&services.AppData().Skin);
    services.SetAudio(std::make_unique<GameAudio>(world, services.AppData(), devices.Vibrator));

    services.SetNotifications(std::make_unique<GameNotifications>(
        host->Notifications, services.AppData(), services.Clock(), [&services] {
            ProgressManager* progress = services.Progress();
            return progress && progress->Ready() ? int(progress->GetInProgressImages().Count()) : 0;
        }));
    // A chosen reminder brings the game to the front; today's picture's reminder leads to the
    // daily tab, the others to the library, as a start from one does.
    notifications::Presenter& presenter = host->Notifications.Shower();
    presenter.OpenLabel = [] { return LocalizationManager::Text("notification_open"); };
    presenter.Activated = [raise = devices.RaiseWindow](const std::string& data) {
        if (raise) raise();
        WindowManager* windows = WindowManager::Instance();
        if (auto* menu = windows ? dynamic_cast<MenuWindow*>(windows->TopWindow()) : nullptr)
            menu->SelectTab(data == "1" ? MenuWindowTabType::Daily : MenuWindowTabType::Library, false);
    };
    auto& poller = world.CreateObject("Notifications").AddComponent<NotificationPoller>();
    poller.Desktop = &host->Notifications;
    poller.Clock = &services.Clock();
    InstallAds(world, services, *host, ParseAdsFill(devices.AdsFill).value_or(AdsFill::Always));
    // The player's settings as the settings window shows them.
    ApplicationData& app = services.AppData();
    host->SettingsState = script::StateProviders::Add("settings", [&app] {
        return json::Value{{"music", app.MusicEnabled.Value()},
                           {"sounds", app.SoundsEnabled.Value()},
                           {"vibration", app.VibroEnabled.Value()},
                           {"symbols", app.SymbolsShown.Value()}};
    });
    return host;
}

} // namespace pg
