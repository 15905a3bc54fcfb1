/*
 * Answers where the application's files live from one optional override, shared by all callers and
 * guarded by a mutex. Paths are returned by value, so no caller holds a reference into the guarded
 * state.
 */
#include "data/storage/LoadingLocal.h"

#include "platform/Paths.h"

#include <mutex>
#include <optional>

namespace pg {
namespace {

std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}
// Call only with PathMutex held; the reference is to the shared value itself.
std::optional<std::filesystem::path>& Stored() {
    static std::optional<std::filesystem::path> p;
    return p;
}

} // namespace

std::filesystem::path LoadingLocal::LocalPath() {
    std::lock_guard lock(PathMutex());
    return Stored() ? *Stored() : paths::PrivateFolder();
}

void LoadingLocal::SetLocalPath(std::filesystem::path path) {
    std::lock_guard lock(PathMutex());
    if (path.empty()) Stored().reset();
    else Stored() = std::move(path);
}

std::filesystem::path LoadingLocal::DownloadsPath() {
    {
        std::lock_guard lock(PathMutex());
        if (Stored()) return *Stored() / "Downloads";
    }
    return paths::DownloadsFolder();
}

std::filesystem::path LoadingLocal::KeptPath() {
    {
        std::lock_guard lock(PathMutex());
        if (Stored()) return *Stored() / "Downloads";
    }
    return paths::OneFolder() ? paths::DownloadsFolder() : paths::PrivateFolder();
}

// This stores an override, so DownloadsPath and KeptPath then both give the private folder's
// "Downloads".
void LoadingLocal::Setup() {
    SetLocalPath(paths::PrivateFolder());
}

} // namespace pg
