#pragma once
// The two local tiers of content: the download folder (copies saved after downloads) and the
// copies shipped with the program. Documents are stored as object graphs, picture images byte for
// byte. A local read prefers the download folder and falls back to the shipped copy; it does not
// compare versions.
//
// The Read*/Write* functions are the synchronous work, safe on a worker thread (they touch only
// files and their arguments); the Get*/Save* routines run that work in the background and resume
// on the main thread. File names are relative ("Pages/page_3.bin") and must stay inside their
// folder (StoragePaths.h). Every write replaces its file atomically.
#include "data/library/IVersionedData.h"
#include "data/storage/DocumentBytes.h"
#include "data/storage/LoadingStreaming.h"
#include "data/storage/StoragePaths.h"
#include "base/Log.h"
#include "engine/time/Background.h"
#include "base/Result.h"
#include "engine/time/Task.h"
#include "platform/Files.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pg {

class StorageManager {
public:
    // Creates the download folders (LoadingLocal::DownloadsPath()) when missing.
    StorageManager();

    const std::filesystem::path& DownloadsPath() const { return downloadsPath_; }
    // Files the player made, which cannot be downloaded again, under the download folder's
    // relative names (LoadingLocal::KeptPath()); the download folder itself with one data folder.
    const std::filesystem::path& KeptPath() const { return keptPath_; }
    const std::filesystem::path& PagesPath() const { return pagesPath_; }
    const std::filesystem::path& ImagesPath() const { return imagesPath_; }

    // The download-folder file: failure when missing (quietly) or unreadable (logged).
    Result<files::Bytes> ReadDownloadedBinary(std::string_view fileName) const;
    // The kept file: failure when there is no separate kept folder, or as for a downloaded file.
    Result<files::Bytes> ReadKeptBinary(std::string_view fileName) const;
    // The shipped file: failure, logged as an error, when it cannot be read.
    Result<files::Bytes> ReadEmbeddedBinary(std::string_view fileName) const;
    // Download-folder copies are written as caches (files::WriteCache: atomic, not waited onto
    // the disk). FlushDownloads waits until the documents written so far (the folder's own files
    // and the pages) are on the disk: before a document that says others are up to date is written.
    Result<void> FlushDownloads() const;
    Task<> FlushDownloadsAsync() const;
    // Replaces the download-folder file; an error (logged) when it could not be written.
    Result<void> WriteBinary(std::string_view fileName, std::span<const std::uint8_t> data) const;
    // Replaces the kept file; an error (logged) when it could not be written.
    Result<void> WriteKeptBinary(std::string_view fileName, std::span<const std::uint8_t> data) const;

    // The same in the background. The storage manager must outlive the routines (it lives for
    // the run).
    Task<Result<files::Bytes>> GetDownloadedBinaryFile(std::string fileName) const;
    Task<Result<files::Bytes>> GetEmbeddedBinaryFile(std::string fileName) const;
    // The downloaded file, else the kept one, else the shipped one.
    Task<Result<files::Bytes>> GetLocalBinaryFile(std::string fileName) const;
    Task<Result<void>> SaveBinaryFile(std::string fileName, files::Bytes data) const;
    Task<Result<void>> SaveKeptBinaryFile(std::string fileName, files::Bytes data) const;

    // Documents. The download-folder copy: failure when missing (quietly), unreadable or not a T
    // (logged as "[StorageManager] reason").
    template <VersionedDocument T>
    Result<T> ReadDownloadedVersion(std::string_view fileName) const;
    // The shipped copy: failure when missing (quietly) or not a T (logged).
    template <VersionedDocument T>
    Result<T> ReadEmbeddedVersion(std::string_view fileName) const;
    // Replaces the download-folder copy. A document that cannot be encoded is logged and nothing
    // is written (the result is still success); a file that cannot be written is an error.
    template <VersionedDocument T>
    Result<void> WriteVersion(std::string_view fileName, const T& data) const;

    template <VersionedDocument T>
    Task<Result<T>> GetDownloadedVersion(std::string fileName) const;
    template <VersionedDocument T>
    Task<Result<T>> GetEmbeddedVersion(std::string fileName) const;
    // The download-folder copy when it exists and reads as a T, else the shipped copy when it
    // reads as a T, else failure. Versions are not compared; decode failures here are quiet.
    template <VersionedDocument T>
    Task<Result<T>> GetLocalVersion(std::string fileName) const;
    template <VersionedDocument T>
    Task<Result<void>> SaveVersion(std::string fileName, T data) const;

private:
    template <VersionedDocument T>
    static Result<T> Decode(const files::Bytes& bytes, bool logFailure);
    static void LogFailure(const std::string& message);
    // The bytes of a file in one of the folders; empty when it is not there or cannot be read.
    static Result<files::Bytes> ReadUnder(const std::filesystem::path& folder, std::string_view fileName);
    Result<void> WriteUnder(const std::filesystem::path& folder, std::string_view fileName,
                    std::span<const std::uint8_t> data, bool durable) const;

    std::filesystem::path downloadsPath_;
    std::filesystem::path keptPath_;
    std::filesystem::path pagesPath_;
    std::filesystem::path imagesPath_;
};

template <VersionedDocument T>
Result<T> StorageManager::Decode(const files::Bytes& bytes, bool logFailure) {
    Result<T> decoded = storage::DecodeDocument<T>(bytes);
    if (!decoded.Ok() && logFailure) LogFailure(decoded.Message());
    return decoded;
}

template <VersionedDocument T>
Result<T> StorageManager::ReadDownloadedVersion(std::string_view fileName) const {
    PG_TRY(bytes, ReadDownloadedBinary(fileName));
    return Decode<T>(bytes, true);
}

template <VersionedDocument T>
Result<T> StorageManager::ReadEmbeddedVersion(std::string_view fileName) const {
    std::optional<files::Bytes> bytes = LoadingStreaming::LoadFileBytes(fileName);
    if (!bytes) return Error("no shipped " + std::string(fileName));
    return Decode<T>(*bytes, true);
}

template <VersionedDocument T>
Result<void> StorageManager::WriteVersion(std::string_view fileName, const T& data) const {
    PG_TRY(path, storage::ResolveUnder(downloadsPath_, fileName));
    auto bytes = storage::EncodeDocument(data);
    if (!bytes.Ok()) {
        Log::Error("[StorageManager] cannot encode " + std::string(fileName) + ": " + bytes.Message());
        return Error(bytes.Err());
    }
    auto written = files::WriteCache(path, *bytes);
    if (!written.Ok()) LogFailure(written.Message());
    return written;
}

template <VersionedDocument T>
Task<Result<T>> StorageManager::GetDownloadedVersion(std::string fileName) const {
    co_return co_await RunInBackground(&StorageManager::ReadDownloadedVersion<T>, this, fileName);
}

template <VersionedDocument T>
Task<Result<T>> StorageManager::GetEmbeddedVersion(std::string fileName) const {
    co_return co_await RunInBackground(&StorageManager::ReadEmbeddedVersion<T>, this, fileName);
}

template <VersionedDocument T>
Task<Result<T>> StorageManager::GetLocalVersion(std::string fileName) const {
    Result<files::Bytes> downloaded = co_await GetDownloadedBinaryFile(fileName);
    if (downloaded.Ok()) {
        files::Bytes bytes = std::move(downloaded).Value();
        Result<T> decoded = co_await RunInBackground(&StorageManager::Decode<T>, std::move(bytes), false);
        if (decoded.Ok()) co_return decoded;
    }
    Result<files::Bytes> shipped = co_await GetEmbeddedBinaryFile(fileName);
    if (shipped.Ok()) {
        files::Bytes bytes = std::move(shipped).Value();
        Result<T> decoded = co_await RunInBackground(&StorageManager::Decode<T>, std::move(bytes), false);
        if (decoded.Ok()) co_return decoded;
    }
    co_return Error("no readable " + fileName);
}

template <VersionedDocument T>
Task<Result<void>> StorageManager::SaveVersion(std::string fileName, T data) const {
    co_return co_await RunInBackground(&StorageManager::WriteVersion<T>, this, fileName, std::move(data));
}

} // namespace pg
