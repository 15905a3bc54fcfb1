/*
 * Reads shipped files from the assets folder. Read does the work and keeps the reason of a
 * failure; LoadFileBytes drops that reason, and LoadFileString builds on LoadFileBytes.
 */
#include "data/storage/LoadingStreaming.h"

#include "data/storage/StoragePaths.h"
#include "platform/Paths.h"

namespace pg {

std::filesystem::path LoadingStreaming::StreamingPath() {
    return paths::AssetsFolder();
}

Result<files::Bytes> LoadingStreaming::Read(std::string_view path) {
    if (path.empty()) return Error("no shipped file named");
    PG_TRY(full, storage::ResolveUnder(StreamingPath(), path));
    return files::ReadAll(full);
}

std::optional<files::Bytes> LoadingStreaming::LoadFileBytes(std::string_view path) {
    auto bytes = Read(path);
    if (!bytes.Ok()) return std::nullopt;
    return std::move(bytes).Value();
}

std::optional<std::string> LoadingStreaming::LoadFileString(std::string_view path) {
    auto bytes = LoadFileBytes(path);
    if (!bytes) return std::nullopt;
    // The bytes are copied one for one, with no decoding and no line-ending change.
    return std::string(bytes->begin(), bytes->end());
}

} // namespace pg
