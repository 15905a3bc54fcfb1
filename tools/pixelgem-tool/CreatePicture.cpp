// pixelgem-tool create PHOTO --value V [--data-dir DIR]: makes an own picture from a photo the way
// the creation window's "use" does (scale-and-crop and reduction for slider value V, then the
// own-picture store), offline, and prints the new picture's key.
#include "Command.h"
#include "OptionValues.h"

#include "create/PictureLimits.h"
#include "create/UserCreatedLibrary.h"
#include "create/WebCameraTools.h"
#include "data/content/DataManager.h"
#include "data/library/LibraryManager.h"
#include "data/net/InternetManager.h"
#include "data/progress/ProgressManager.h"
#include "data/storage/LoadingLocal.h"
#include "engine/testing/RunUntilDone.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "platform/image/ImageCodec.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "services/config/RemoteConfigService.h"
#include "services/ui/Toasts.h"

#include <cstdio>
#include <limits>

namespace pg::tool {
namespace {

// Returns the exit status for a bad command line, so callers can return it directly.
int Usage() {
    std::fprintf(stderr, "usage: pixelgem-tool create PHOTO --value V [--data-dir DIR]\n");
    return 2;
}

// Drives a task to its end on this thread by moving the manual clock in 1/60 second steps. False
// means it was not done within the limit, and its result must not be read then.
template <class T>
bool Pump(Task<T>& task, Scheduler& scheduler, ManualClock& clock) {
    return RunUntilDone(task, scheduler, clock, 1.0 / 60.0, 60 * 60);
}

int Run(const Args& args) {
    std::string photoPath, dataDir;
    std::optional<float> value;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // emplace() fills the optional before the number is parsed, but a failed parse returns at
        // once, so after the loop a filled value was really given.
        if (args[i] == "--value") {
            // The upper limit comes from the remote configuration, checked below.
            if (!TakeNumber(args, i, value.emplace(), 0.0f, std::numeric_limits<float>::max())) return 2;
        } else if (args[i] == "--data-dir") {
            if (!TakeValue(args, i, dataDir)) return 2;
        } else if (photoPath.empty() && !args[i].starts_with("--")) photoPath = args[i];
        else return Usage();
    }
    // The optional tells a missing --value from --value 0, which is valid.
    if (photoPath.empty() || !value) return Usage();

    // Reads at most 64 MiB (64 << 20 = 67,108,864 bytes). A read error is carried into the image
    // result, so one check reports both an unreadable file and an undecodable one.
    auto bytes = files::ReadAll(photoPath, 64ull << 20);
    auto photo = bytes ? image::Decode(*bytes) : Result<Image>(bytes.Err());
    if (!photo) {
        std::fprintf(stderr, "error: %s: %s\n", photoPath.c_str(), photo.Message().c_str());
        return 1;
    }

    // Must come before the lock below, which is taken on whatever PrivateFolder() returns at that
    // moment.
    if (!dataDir.empty()) paths::SetPrivateFolder(dataDir);
    // The game running on the folder keeps its own list of own pictures and would write it back.
    files::FolderLock lock;
    // The lock object lives to the end of Run, so the folder stays taken until the picture is
    // stored. Only a folder in use stops the command; any other locking failure just warns and
    // goes on.
    if (auto taken = lock.Acquire(paths::PrivateFolder()); !taken.Held) {
        if (taken.InUse) {
            std::fprintf(stderr, "error: the game is running with the folder %s; close it first\n",
                         paths::PrivateFolder().string().c_str());
            return 1;
        }
        std::fprintf(stderr, "warning: the folder cannot be locked (%s)\n", taken.Message.c_str());
    }
    LoadingLocal::Setup();
    // Set before any manager exists, so none of them starts out online.
    InternetManager::SetForcedOffline(true);
    Scheduler scheduler;
    ManualClock clock;
    scheduler.MakeCurrent();

    GameConfig config = GameConfig::LoadDefault();
    remoteconfig::LocalRemoteConfig remotePlatform(remoteconfig::LocalRemoteConfig::DefaultStateFile());
    RemoteConfigService remote(config, remotePlatform);
    remote.HandDefaults();
    remote.ActivatePrevious();
    const PictureLimits limits = PictureLimits::FromRemote(remote);
    // Checked only now because the limit comes from the configuration, which is read after the
    // data folder is chosen. Both ends are allowed: with a FullSize of 100, 100 passes and 100.5
    // ends with status 2.
    if (*value < 0 || *value > limits.FullSize) {
        std::fprintf(stderr, "error: --value must be 0 to %g\n", double(limits.FullSize));
        return 2;
    }

    auto store = prefs::SqlitePreferenceStore::OpenDefault();
    Task<ProgressManager*> creating = ProgressManager::CreateProgressManager();
    if (!Pump(creating, scheduler, clock) || !ProgressManager::Instance()) {
        std::fprintf(stderr, "error: the progress store could not be created\n");
        return 1;
    }
    ProgressManager& progress = *ProgressManager::Instance();
    LibraryManager library(&progress, nullptr, *store);
    // The pre-order keys are fetched from progress when the callback runs, not here, and copied
    // into the vector type it returns.
    DataManager data(config, DataManagerContext{&library.libraryVersion, nullptr, nullptr,
                                                [&progress] { const auto& keys = progress.GetPreOrderList(); return std::vector<std::string>(keys.begin(), keys.end()); }, {}});
    UserCreatedLibrary own({.Library = &library,
                            .Data = &data,
                            .FindPicture = [&progress](std::string_view key) { return progress.GetImageInfo(key); },
                            .ForgetCurrentPicture = {},
                            .NowMilliseconds = {},
                            .Root = {}});

    // The device's library (downloaded or shipped) is the first one the loader hands over.
    bool handed = false;
    // The callback captures locals by reference, so the task has to be pumped within this
    // function. If the loader hands over A and then B, A is kept.
    Task<> loading = data.GetLibraryInfoTask([&](std::shared_ptr<LibraryInfo> info) {
        if (!handed && info) library.SetLibrary(std::move(info));
        handed = true;
    });
    Pump(loading, scheduler, clock);
    // Started only after the library has been handed over, since the own-picture store works on
    // that same library.
    Task<> initializing = own.Initialize();
    Pump(initializing, scheduler, clock);

    Image picture = WebCameraTools::PixelatePhoto(*photo, limits, *value);
    // The task gets a pointer to picture, which therefore has to stay alive until the pump below
    // returns.
    Task<std::pair<bool, ImageInfoPtr>> creatingPicture = own.CreateNewGame(&picture, *value);
    // The order of the tests matters: Result() is read only once the task has finished, and its
    // first member tells whether the picture was stored.
    if (!Pump(creatingPicture, scheduler, clock) || !creatingPicture.Result().first) {
        // The reason for a failure is left as a toast for the player; with no window here, its
        // text goes into the error line instead.
        std::string toast = Toasts::HasPending() ? Toasts::TakeNext() : std::string();
        std::fprintf(stderr, "error: the picture could not be stored%s%s\n", toast.empty() ? "" : ": ", toast.c_str());
        ProgressManager::DestroyInstance();
        return 1;
    }
    // Standard output carries nothing but the key, with errors and warnings on stderr, so a script
    // can capture it directly.
    std::printf("%s\n", creatingPicture.Result().second->Key.c_str());
    ProgressManager::DestroyInstance();
    return 0;
}

Registration reg{"create", "PHOTO --value V [--data-dir DIR]  make an own picture from a photo (slider value V) and print its key", &Run};

} // namespace
} // namespace pg::tool
