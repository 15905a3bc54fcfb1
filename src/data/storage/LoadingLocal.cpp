#include "data/storage/LoadingLocal.h"

#include "data/storage/LoadingFile.h"
#include "data/storage/StoragePaths.h"
#include "platform/Paths.h"

#include <mutex>

#include "engine/time/Background.h"

namespace pg {
namespace {

std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}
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

void LoadingLocal::Setup() {
    SetLocalPath(paths::PrivateFolder());
}

std::optional<files::Bytes> LoadingLocal::LoadFileBytes(std::string_view path) {
    if (path.empty()) return std::nullopt;
    auto full = storage::ResolveUnder(LocalPath(), path);
    if (!full.Ok()) return std::nullopt;
    return LoadingFile::LoadFileBytes(full->string());
}

std::optional<std::string> LoadingLocal::LoadFileString(std::string_view path) {
    if (path.empty()) return std::nullopt;
    auto full = storage::ResolveUnder(LocalPath(), path);
    if (!full.Ok()) return std::nullopt;
    return LoadingFile::LoadFileString(full->string());
}

Task<std::optional<files::Bytes>> LoadingLocal::LoadFileBytesAsync(std::string path) {
    if (path.empty()) co_return std::nullopt;
    co_return co_await RunInBackground(&LoadingLocal::LoadFileBytes, path);
}

Task<std::optional<std::string>> LoadingLocal::LoadFileStringAsync(std::string path) {
    if (path.empty()) co_return std::nullopt;
    co_return co_await RunInBackground(&LoadingLocal::LoadFileString, path);
}

} // namespace pg
