#pragma once
// What the menu screens use of the services; start-up fills it (src/app) before the menu window
// is made. Every pointer is set in the game; tests may leave the optional ones empty.
#include "data/seams/PictureOpener.h"
#include "data/seams/UserPictures.h"
#include "base/DateTime.h"

namespace pg {

class AnalyticsManager;
class ApplicationData;
class IAdsService;
class IAudioService;
class INotificationService;
class IDataManager;
class LibraryManager;
class ProgressManager;
class RemoteConfigService;

struct MenuContext {
    ProgressManager* Progress = nullptr;
    LibraryManager* Library = nullptr;
    IDataManager* Data = nullptr;
    ApplicationData* App = nullptr;
    AnalyticsManager* Analytics = nullptr;
    RemoteConfigService* Remote = nullptr;
    IPictureOpener* Opener = nullptr;
    ICreatePictureFlow* CreatePicture = nullptr; // optional
    IAudioService* Audio = nullptr;              // optional
    IAdsService* Ads = nullptr;                  // optional
    INotificationService* Notifications = nullptr; // optional
    const WallClock* Clock = nullptr;
};

} // namespace pg
