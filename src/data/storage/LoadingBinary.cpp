/*
 * Saves, loads, lists and removes record files beneath the local folder. Each name first goes
 * through PathOf, which yields a full path or refuses it. The record overloads wrap the object in
 * a lambda for the header's templates, which finish a save in Commit and begin a load in
 * ReadExisting. The class keeps no state, so a changed local path applies from the next call.
 */
#include "data/storage/LoadingBinary.h"

#include "data/storage/LoadingLocal.h"
#include "data/storage/StoragePaths.h"

#include <algorithm>

namespace pg {

void LoadingBinary::LogFailure(std::string_view what, std::string_view fileNamePath, std::string_view message) {
    Log::Warning("[LoadingBinary] cannot " + std::string(what) + " " + std::string(fileNamePath) + ": " +
                 std::string(message));
}

std::optional<std::filesystem::path> LoadingBinary::PathOf(std::string_view fileNamePath) {
    auto path = storage::ResolveUnder(LoadingLocal::LocalPath(), fileNamePath);
    if (!path.Ok()) return std::nullopt;
    return std::move(path).Value();
}

Result<void> LoadingBinary::Commit(std::string_view fileNamePath, const std::vector<std::uint8_t>& bytes) {
    auto path = PathOf(fileNamePath);
    if (!path) return Error("unsafe file name " + std::string(fileNamePath));
    auto written = files::WriteAtomic(*path, bytes);
    if (!written.Ok()) LogFailure("save", fileNamePath, written.Message());
    return written;
}

std::optional<files::Bytes> LoadingBinary::ReadExisting(std::string_view fileNamePath) {
    auto path = PathOf(fileNamePath);
    // A missing file returns none without a log line, since a record that was not saved yet is no
    // failure; only a failed read is logged.
    if (!path || !files::Exists(*path)) return std::nullopt;
    auto bytes = files::ReadAll(*path);
    if (!bytes.Ok()) {
        LogFailure("load", fileNamePath, bytes.Message());
        return std::nullopt;
    }
    return std::move(bytes).Value();
}

Result<void> LoadingBinary::SaveBinary(std::string_view fileNamePath, const IBinaryFormatData& obj) {
    return SaveBinary(fileNamePath, [&obj](binary::Writer& writer) { obj.Save(writer); });
}

Result<void> LoadingBinary::SaveEmpty(std::string_view fileNamePath) {
    return Commit(fileNamePath, {});
}

// The record is filled in place and nothing here rolls it back, so after false it may hold the
// fields read before the failure.
bool LoadingBinary::LoadBinary(std::string_view fileNamePath, IBinaryFormatData& obj) {
    return LoadBinary(fileNamePath, [&obj](binary::Reader& reader) { return obj.Load(reader); });
}

bool LoadingBinary::Exists(std::string_view fileNamePath) {
    auto path = PathOf(fileNamePath);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}

bool LoadingBinary::Remove(std::string_view fileNamePath) {
    auto path = PathOf(fileNamePath);
    if (!path) return false;
    std::error_code ec;
    // For a missing file remove returns false and leaves ec clear, so the result is false and
    // nothing is logged.
    bool removed = std::filesystem::remove(*path, ec);
    if (ec) LogFailure("remove", fileNamePath, ec.message());
    return removed && !ec;
}

std::vector<std::string> LoadingBinary::GetFileSaves(std::string_view directory) {
    std::vector<std::string> paths;
    auto folder = PathOf(directory);
    if (!folder) return paths;
    for (const auto& name : files::ListFiles(*folder))
        if (!storage::IsLeftoverTempFile(name)) paths.push_back((*folder / name).string());
    // The order is by character, not by number: "10.bin" comes before "2.bin" because '1' sorts
    // before '2'.
    std::sort(paths.begin(), paths.end()); // the same order on every file system
    return paths;
}

bool LoadingBinary::DirectoryExists(std::string_view directoryNamePath) {
    auto path = PathOf(directoryNamePath);
    std::error_code ec;
    return path && std::filesystem::is_directory(*path, ec);
}

void LoadingBinary::CreateDirectory(std::string_view directoryNamePath) {
    auto path = PathOf(directoryNamePath);
    if (!path) return;
    auto made = files::MakeDirs(*path);
    if (!made.Ok()) LogFailure("create", directoryNamePath, made.Message());
}

} // namespace pg
