#pragma once
// Plugs the pictures-from-photos screens into the game: the player's own picture store (loaded at
// start-up), the camera tab's creation entry and long-press dialog, and the window templates of
// the creation and delete-photo windows. Cameras are the desktop's Video4Linux2 devices, or
// recorded frames when given (tests and demos run without a camera).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class AppServices;
class UserCreatedLibrary;

struct PhotoFlowOptions {
    // Image files played by one recorded camera instead of the real devices.
    std::vector<std::filesystem::path> CameraFrames;
    // Opened in the creation window as the still image once start-up is complete.
    std::optional<std::filesystem::path> Photo;
};

void InstallPhotoFlow(AppServices& services, PhotoFlowOptions options);
// The store, once start-up has loaded it (null before, or without InstallPhotoFlow).
UserCreatedLibrary* InstalledOwnPictures();
void UninstallPhotoFlow();

} // namespace pg
