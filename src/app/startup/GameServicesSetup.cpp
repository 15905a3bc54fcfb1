#include "app/startup/GameServicesSetup.h"

#include "ads/AdsManager.h"
#include "ads/AdsVideoCounter.h"
#include "ads/HouseAds.h"
#include "app/AppServices.h"
#include "data/net/InternetManager.h"
#include "services/script/StateProviders.h"
#include "data/notifications/GameNotifications.h"
#include "data/progress/ProgressManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/Texture.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/image/ImageCodec.h"

#include <map>
#include "platform/notifications/FreedesktopPresenter.h"
#include "services/audio/GameAudio.h"
#include "services/skins/SkinElements.h"

namespace pg {
namespace {

class Host final : public GameServicesHost {
public:
    Host(AppServices& services) : AdFree(services.Store(), services.Clock()), Counter(services.Store(), services.Clock(), AdFree) {}
    ~Host() override { SkinService::Install(nullptr); }
    AdFreeState AdFree;
    AdsVideoCounter Counter;
    std::unique_ptr<HouseAdsService> HouseAds;
    script::StateRegistration AdsState;
    notifications::DesktopNotifications Notifications{
        notifications::DesktopNotifications::DefaultFile(),
        std::make_unique<notifications::FreedesktopPresenter>("pixelgem")};
};

// The picture's image as a sprite: the downloaded copy, else the shipped one; none when neither
// reads (the card then shows a plain diamond).
SpritePtr Preview(const std::string& key) {
    static std::map<std::string, SpritePtr> cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    SpritePtr sprite;
    for (const auto& file : {paths::PrivateFolder() / "Downloads" / "Images" / (key + ".png"),
                             paths::AssetsFolder() / "Images" / (key + ".png")}) {
        auto bytes = files::ReadAll(file, 8u << 20);
        if (!bytes) continue;
        auto image = image::Decode(*bytes);
        if (!image) continue;
        sprite = Sprite::FromTexture(Texture::Create(image->Width(), image->Height(),
                                                     std::vector<std::uint8_t>(image->Pixels().begin(), image->Pixels().end()),
                                                     TextureFilter::Point));
        break;
    }
    cache[key] = sprite;
    return sprite;
}

// The picture the house ads offer: the next library picture to paint that has an image here.
std::optional<HouseAdPicture> NextPicture(AppServices& services) {
    ProgressManager* progress = services.Progress();
    if (!progress || !progress->Ready()) return std::nullopt;
    for (const ImageInfoPtr& image : progress->GetNextImages(8))
        if (image)
            if (SpritePtr preview = Preview(image->Key)) return HouseAdPicture{image->Key, "New in the library", preview};
    return std::nullopt;
}

void InstallAds(World& world, AppServices& services, Host& host, AdsFill fill) {
    HouseAdsService::Options options;
    options.Fill = fill;
    options.NextPicture = [&services] { return NextPicture(services); };
    options.OpenPicture = [&services](const std::string& key) {
        ProgressManager* progress = services.Progress();
        if (ImageInfoPtr image = progress ? progress->GetImageInfo(key) : nullptr)
            services.PictureOpener().StartLevel(image, LevelStartSource::main);
    };
    host.HouseAds = std::make_unique<HouseAdsService>(world, std::move(options));
    auto manager = std::make_unique<AdsManager>(AdsManager::Dependencies{
        *host.HouseAds, services.Store(), services.Clock(), services.AppData(), services.RemoteConfig(),
        services.Analytics(), host.AdFree, AdsSettings::LoadDefault(), &services.MainAnalytics(),
        &services.SecondaryAnalytics(), &services.DesignAnalytics(), nullptr,
        [] { return InternetManager::CheckInternetConnection(); }});
    AdsManager* ads = manager.get();
    // The settings window's remove-ads entry: a rewarded video that counts towards ad-free time.
    ads->RemoveAdsOpener = [ads, &services, &host] {
        services.Analytics().SendEvent("remove_ads_screen_opened");
        services.Analytics().SendEvent(
            "remove_ads_screen_watch_tapped",
            analytics::Params{{"today", std::int32_t(host.Counter.WatchedRewardsTodayCount())},
                              {"forever", std::int32_t(host.Counter.WatchedRewardsCount())}});
        ads->ShowReward(RewardedPlacement::remove_ads_popup, [&host] { host.Counter.Increment(); }, {});
    };
    HouseAdsService* house = host.HouseAds.get();
    host.AdsState = script::StateProviders::Add("ads", [house, ads] {
        return json::Value{{"banner", house->BannerShown() ? "shown" : "hidden"},
                           {"interstitial", house->InterstitialShowing()},
                           {"rewarded", house->RewardedShowing()},
                           {"adFree", ads->AdFree()}};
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
    auto& poller = world.CreateObject("Notifications").AddComponent<NotificationPoller>();
    poller.Desktop = &host->Notifications;
    poller.Clock = &services.Clock();
    InstallAds(world, services, *host, ParseAdsFill(devices.AdsFill).value_or(AdsFill::Always));
    return host;
}

} // namespace pg
