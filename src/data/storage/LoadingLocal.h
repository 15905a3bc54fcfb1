#pragma once
// The folders of the application's own files. LocalPath is set once at start-up
// (Setup) before any storage call; until then it is the platform's private folder. Paths are
// relative to it and must stay inside it (see StoragePaths.h).
// The download folder is the cache folder's "Downloads" (paths::DownloadsFolder); once a local path
// is set, it is that folder's "Downloads", with everything in one place.
#include <filesystem>

namespace pg {

class LoadingLocal {
public:
    static std::filesystem::path LocalPath();
    // An empty path goes back to the platform's folders.
    static void SetLocalPath(std::filesystem::path path);
    static void Setup(); // LocalPath = the platform's private folder
    // Where downloaded documents and images are kept.
    static std::filesystem::path DownloadsPath();
    // Where files the player made are kept under the download folder's relative names (the own
    // pictures' "Images/KEY.png"): the private folder, or the download folder when a local path
    // is set or every kind of file lives in one folder.
    static std::filesystem::path KeptPath();
};

} // namespace pg
