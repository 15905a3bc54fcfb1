#pragma once
// Reads of files under the application's private folder. LocalPath is set once at start-up
// (Setup) before any storage call; until then it is the platform's private folder. Paths are
// relative to it and must stay inside it (see StoragePaths.h).
#include "engine/time/Task.h"
#include "platform/Files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

class LoadingLocal {
public:
    static std::filesystem::path LocalPath();
    static void SetLocalPath(std::filesystem::path path);
    static void Setup(); // LocalPath = the platform's private folder

    static std::optional<files::Bytes> LoadFileBytes(std::string_view path);
    static std::optional<std::string> LoadFileString(std::string_view path);
    // The same read on a worker; none at once for an empty path.
    static Task<std::optional<files::Bytes>> LoadFileBytesAsync(std::string path);
    static Task<std::optional<std::string>> LoadFileStringAsync(std::string path);
};

} // namespace pg
