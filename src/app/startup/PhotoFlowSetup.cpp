/*
 * Connects own pictures, made from a camera or a photo file, to the game's services through one
 * process-wide state object. InstallPhotoFlow fills that state and registers the window templates
 * before start-up runs its library step. That step then calls OwnPictures::Initialize, which
 * creates the library of own pictures once the managers it needs exist. The services, templates
 * and callbacks look the state up when they are called, so what they answer depends on how far
 * this sequence has got. UninstallPhotoFlow drops the state, after which the flow reports itself
 * as not available.
 */
#include "app/startup/PhotoFlowSetup.h"

#include "app/AppServices.h"
#include "app/startup/MainManager.h"
#include "create/CreatePictureWindow.h"
#include "create/GalleryPickerWindow.h"
#include "create/UserCreatedLibrary.h"
#include "data/content/DataManager.h"
#include "data/localization/LocalizationManager.h"
#include "data/progress/ProgressFiles.h"
#include "data/progress/ProgressManager.h"
#include "data/seams/UserPictures.h"
#include "base/Log.h"
#include "game/DiamandGameManager.h"
#include "engine/time/Routines.h"
#include "platform/camera/V4l2Camera.h"
#include "services/windows/WindowManager.h"

namespace pg {
namespace {

// Context holds raw pointers to Cameras, Permissions and Own, so they have to live in the same
// object. Members are destroyed in reverse order: Life goes first, ahead of everything its
// routines may use, and Cameras goes last.
struct PhotoFlowState {
    std::unique_ptr<camera::CameraPlatform> Cameras;
    camera::FixedPermissions Permissions; // the desktop grants both
    PhotoFlowContext Context;
    std::unique_ptr<UserCreatedLibrary> Own;
    std::optional<std::filesystem::path> Photo;
    Lifetime Life;
};

// Null until InstallPhotoFlow and again after UninstallPhotoFlow, so code that may run outside
// that span has to test it first.
std::unique_ptr<PhotoFlowState>& State() {
    static std::unique_ptr<PhotoFlowState> state;
    return state;
}

class OwnPictures final : public IUserPictureStore {
public:
    explicit OwnPictures(AppServices& services) : services_(services) {}

    Task<> Initialize() override {
        // Dereferenced without a test: the flow must be installed before start-up gets here.
        // MainManager::InitLibrary creates the progress and library managers before this call,
        // which is why both are fetched here and not at installation.
        PhotoFlowState& state = *State();
        ProgressManager* progress = services_.Progress();
        state.Context.Library = services_.Library();
        state.Own = std::make_unique<UserCreatedLibrary>(UserCreatedLibrary::Context{
            .Library = services_.Library(),
            .Data = services_.Data(),
            .FindPicture = [progress](std::string_view key) { return progress ? progress->GetImageInfo(key) : nullptr; },
            .ForgetCurrentPicture =
                [](std::string_view key) {
                    // Only the picture currently in play is reset; deleting a different one leaves
                    // the running game's key alone.
                    DiamandGameManager* game = DiamandGameManager::runtime;
                    if (game && game->CurrentImageKey == key) game->ResetKey();
                },
            // Own pictures are keyed by their creation time, which comes from the game's clock.
            .NowMilliseconds =
                [this] {
                    DateTime now = services_.Clock().UtcNow();
                    // The remainder is taken before the division, and 10,000 ticks make a
                    // millisecond: 5 s plus 1,230,000 ticks gives 5000 + 123 = 5123.
                    return now.UnixSeconds() * 1000 + now.Ticks % DateTime::TicksPerSecond / 10'000;
                },
            .Root = {},
        });
        // Set before the wait below, so the context already points to the library while it is
        // still loading.
        state.Context.OwnPictures = state.Own.get();
        co_await state.Own->Initialize();
    }

    std::shared_ptr<const LibraryInfo> Library() const override {
        const auto& state = State();
        return state && state->Own ? state->Own->libraryInfo() : nullptr;
    }

private:
    AppServices& services_;
};

class CreateFlow final : public ICreatePictureFlow {
public:
    // Turns true as soon as Initialize has created the library, which can be before its loading
    // ends.
    bool Available() const override { return State() && State()->Own; }
    void OpenCreateWindow() override {
        if (WindowManager* windows = WindowManager::Instance()) windows->OpenCreatePictureWindow();
    }
    // True means the dialog was opened, not that anything was deleted. The picture is handed over
    // before the dialog opens; without a window manager or a template of the expected type,
    // nothing opens.
    bool OpenDeletePhotoDialog(const ImageInfoPtr& image) override {
        WindowManager* windows = WindowManager::Instance();
        if (!windows) return false;
        auto* dialog = dynamic_cast<DeletePhotoWindow*>(windows->Template(WindowManager::Templates::DeletePhoto));
        if (!dialog) return false;
        dialog->Init(image);
        windows->OpenDeletePhotoWindow();
        return true;
    }
    bool BadgeActive() const override {
        return State() && State()->Context.Preferences && UserCreateButton::BadgeActive(*State()->Context.Preferences);
    }
    void ClearBadge() override {
        if (State() && State()->Context.Preferences) UserCreateButton::ClearBadge(*State()->Context.Preferences);
    }
};

// With no files given, the real cameras are used. Otherwise all readable files become the frames
// of a single recorded device: three files with one unreadable give two frames and two
// resolutions. If none can be read, the result has no devices at all and does not fall back to the
// real cameras.
std::unique_ptr<camera::CameraPlatform> MakeCameras(const std::vector<std::filesystem::path>& frames) {
    if (frames.empty()) return std::make_unique<camera::V4l2CameraPlatform>();
    camera::RecordedCameraPlatform::Device device;
    device.Info.Name = "recorded";
    for (const auto& file : frames) {
        Result<Image> frame = LoadPhoto(file.string());
        if (!frame) {
            Log::Warning("[camera] " + file.string() + ": " + frame.Message());
            continue;
        }
        // The size has to be read before the next line moves the image out. Both lists grow
        // together, so a resolution and its frame share an index.
        device.Info.Resolutions.push_back({frame->Width(), frame->Height()});
        device.Frames.push_back(std::move(frame).Value());
    }
    std::vector<camera::RecordedCameraPlatform::Device> devices;
    if (!device.Frames.empty()) devices.push_back(std::move(device));
    return std::make_unique<camera::RecordedCameraPlatform>(std::move(devices));
}

// Deleting an own picture also takes its image file and its progress files.
void RemovePictureFiles(AppServices& services, const ImageInfoPtr& info) {
    if (!info) return;
    // The removal runs as a routine on the flow's Life, so the state must still be installed when
    // a picture is deleted.
    if (DataManager* data = services.Data()) StartRoutine(State()->Life, data->RemoveImageAsync(info->Key));
    // Through the store, so the removal comes after any save of the picture still on its way.
    if (ProgressManager* progress = services.Progress()) progress->RemoveProgressFiles(info->Key);
    else if (!progress::WriteLive(ImageProgressData(info->Key)).Ok()) Log::Warning("[photo] progress of " + info->Key + " stays");
}

// The path is taken by value because the routine outlives the options it came from. Waiting for
// StartupComplete keeps the window from opening before the menu is loaded and the splash is gone.
Task<> OpenPhotoWhenReady(std::filesystem::path photo) {
    auto ready = [] { return MainManager::Instance() && MainManager::Instance()->StartupComplete() && WindowManager::Instance(); };
    co_await WaitUntil(ready);
    auto* window = dynamic_cast<CreatePictureWindow*>(WindowManager::Instance()->OpenCreatePictureWindow());
    if (window) window->UsePhotoFile(photo.string());
}

} // namespace

// The callbacks and templates below keep a reference to the services, which therefore must outlive
// them. Calling this again destroys the former state with its library and routines.
void InstallPhotoFlow(AppServices& services, PhotoFlowOptions options) {
    State() = std::make_unique<PhotoFlowState>();
    PhotoFlowState& state = *State();
    state.Cameras = MakeCameras(options.CameraFrames);
    PhotoFlowContext& c = state.Context;
    c.Cameras = state.Cameras.get();
    c.Permissions = &state.Permissions;
    c.Analytics = &services.Analytics();
    c.AppData = &services.AppData();
    c.Preferences = &services.Store();
    c.Limits = PictureLimits::FromRemote(services.RemoteConfig());
    // The slider's band changes: the short, light pulse.
    c.Vibrate = [&services] {
        if (services.Audio().CanVibrate()) services.Audio().VibrateLight();
    };
    c.StartLevel = [&services](ImageInfoPtr entry) { return services.PictureOpener().StartLevel(entry, LevelStartSource::camera); };
    // The block is used up by the next return from the background, where
    // MainManager::OnApplicationPause clears it and skips the absence check.
    c.BlockNewSessions = [] {
        if (MainManager* main = MainManager::Instance()) main->BlockNewSession();
    };
    c.PickPhoto = [](std::function<void(std::optional<std::string>)> answer) {
        // The desktop's gallery is a window of the game: the program never leaves for it, so once
        // it answers the block on the next new session goes (else it would swallow a real one).
        auto unblocked = [answer = std::move(answer)](std::optional<std::string> path) {
            // Lifted before the answer is passed on, and also when no photo was chosen.
            if (MainManager* main = MainManager::Instance()) main->UnBlockNewSession();
            if (answer) answer(std::move(path));
        };
        WindowManager* windows = WindowManager::Instance();
        auto* picker = windows ? windows->OpenWindow<GalleryPickerWindow>(GalleryPickerWindow::TemplateName) : nullptr;
        // When no picker opens, the same wrapper runs with an empty answer, so the block is still
        // lifted and the caller is not left waiting.
        if (picker) picker->Init(std::move(unblocked));
        else unblocked(std::nullopt);
    };
    c.Localize = [](std::string_view key) { return LocalizationManager::Text(std::string(key)); };

    services.SetUserPictures(std::make_unique<OwnPictures>(services));
    services.SetCreatePicture(std::make_unique<CreateFlow>());

    // The factories read State() when a window is made instead of capturing it, so they pick up a
    // newly installed state; they need one to be installed at that moment.
    WindowManager::AddTemplateSource([&services](WindowManager& windows) {
        windows.RegisterTemplate(WindowManager::Templates::CreatePicture, [&services](GameObject& parent) -> BaseWindow& {
            PhotoFlowContext& context = State()->Context;
            // The limits are read when the camera screen is first made, after remote values arrived.
            context.Limits = PictureLimits::FromRemote(services.RemoteConfig());
            return CreatePictureWindow::Create(parent, context);
        });
        windows.RegisterTemplate(GalleryPickerWindow::TemplateName, [](GameObject& parent) -> BaseWindow& {
            return GalleryPickerWindow::Create(parent, State()->Context);
        });
        windows.RegisterTemplate(WindowManager::Templates::DeletePhoto, [&services](GameObject& parent) -> BaseWindow& {
            DeletePhotoWindow& dialog = DeletePhotoWindow::Create(parent, State()->Context);
            // Connects the dialog's report of a deletion to the removal of the picture's files.
            dialog.OnDeleted = [&services](const ImageInfoPtr& info) { RemovePictureFiles(services, info); };
            return dialog;
        });
    });
    if (options.Photo) StartRoutine(state.Life, OpenPhotoWhenReady(*options.Photo));
}

// Null until Initialize has run. The state keeps ownership, so the pointer must not be held past
// UninstallPhotoFlow or a new installation.
UserCreatedLibrary* InstalledOwnPictures() { return State() ? State()->Own.get() : nullptr; }

void UninstallPhotoFlow() { State().reset(); }

} // namespace pg
