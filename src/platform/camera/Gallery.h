#pragma once
// The desktop gallery: the player's pictures folder and image files dropped on the window.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pg::gallery {

// `xdg-user-dir PICTURES` when it names a folder, else ~/Pictures.
std::filesystem::path PicturesFolder();
// The PNG and JPEG files directly in `folder`, by name, at most `limit`.
std::vector<std::filesystem::path> ListPhotos(const std::filesystem::path& folder, std::size_t limit = 200);

// Files dropped on the window (the backend pushes them; the screen that takes photos takes them).
// Main thread only.
void PushDropped(std::filesystem::path file);
std::optional<std::filesystem::path> TakeDropped();

} // namespace pg::gallery
