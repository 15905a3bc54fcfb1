#pragma once
// What the picture-from-photo screens need from the rest of the game, wired by start-up. Every
// member may be left empty; the flow then does without it (no toast, no event, no vibration).
#include "create/PictureLimits.h"
#include "data/library/ImageInfo.h"
#include "platform/camera/CameraPlatform.h"
#include "platform/camera/Permissions.h"
#include "base/Image.h"
#include "services/ui/Toasts.h"

#include <functional>
#include <optional>
#include <string>

namespace pg {

class AnalyticsManager;
class ApplicationData;
class LibraryManager;
class UserCreatedLibrary;
namespace prefs {
class PreferenceStore;
}

struct PhotoFlowContext {
    camera::CameraPlatform* Cameras = nullptr;
    camera::PermissionsPlatform* Permissions = nullptr;
    AnalyticsManager* Analytics = nullptr;
    ApplicationData* AppData = nullptr;          // the vibration setting
    prefs::PreferenceStore* Preferences = nullptr; // "badge_active"
    UserCreatedLibrary* OwnPictures = nullptr;
    LibraryManager* Library = nullptr;
    PictureLimits Limits;

    // A light vibration pulse.
    std::function<void()> Vibrate;
    // Opens the picture for painting, start source `camera` (an interstitial first when due);
    // false when it could not be opened.
    std::function<bool(ImageInfoPtr)> StartLevel;
    // Keeps the return from the gallery from counting as a new session.
    std::function<void()> BlockNewSessions;
    // The menu's entry placement and screen while the creation window is up.
    std::function<void()> EnterFromCamera;
    // Opens the gallery picker; it answers with the chosen file, or nothing when cancelled.
    std::function<void(std::function<void(std::optional<std::string>)>)> PickPhoto;
    // Label texts by localisation key; the key itself when empty.
    std::function<std::string(std::string_view)> Localize;

    std::string Text(std::string_view key) const { return Localize ? Localize(key) : std::string(key); }
    static void ShowToast(std::string_view key) { Toasts::Show(std::string(key)); }
};

// Reads a photo file for the creation window: a PNG or JPEG within the decoders' limits, whole.
Result<Image> LoadPhoto(const std::string& path);

} // namespace pg
