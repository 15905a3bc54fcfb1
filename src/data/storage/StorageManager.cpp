/*
 * Reads and writes content files in the download, kept and shipped tiers. The synchronous
 * functions resolve a name under one folder and do the file work; the routines run those same
 * functions on a worker and await the result. The folder paths are fixed in the constructor and
 * only read afterwards, which lets the const functions run on workers without a lock. Whether the
 * kept and download paths are equal decides both how durably a download is written and whether the
 * kept tier is looked up separately.
 */
#include "data/storage/StorageManager.h"

#include "data/storage/LoadingLocal.h"
#include "data/storage/LoadingStreaming.h"
#include "data/storage/StoragePaths.h"
#include "base/Log.h"
#include "engine/time/Background.h"

namespace pg {

void StorageManager::LogFailure(const std::string& message) {
    Log::Warning("[StorageManager] " + message);
}

// The local path must be set before this runs, because a later change does not reach the stored
// paths. The page and image paths are built from downloadsPath_, so that member has to stay
// declared before them. A folder that cannot be made is only logged, and construction still
// succeeds.
StorageManager::StorageManager()
    : downloadsPath_(LoadingLocal::DownloadsPath()),
      keptPath_(LoadingLocal::KeptPath()),
      pagesPath_(downloadsPath_ / "Pages"),
      imagesPath_(downloadsPath_ / "Images") {
    for (const auto* folder : {&downloadsPath_, &pagesPath_, &imagesPath_}) {
        auto made = files::MakeDirs(*folder);
        if (!made.Ok()) LogFailure(made.Message());
    }
}

Result<files::Bytes> StorageManager::ReadUnder(const std::filesystem::path& folder, std::string_view fileName) {
    PG_TRY(path, storage::ResolveUnder(folder, fileName));
    // Absence is returned without logging, because a lookup across the tiers expects it; a file
    // that exists but fails to read is logged below.
    if (!files::Exists(path)) return Error("no file " + path.string());
    auto bytes = files::ReadAll(path);
    if (!bytes.Ok()) LogFailure(bytes.Message());
    return bytes;
}

Result<files::Bytes> StorageManager::ReadDownloadedBinary(std::string_view fileName) const {
    return ReadUnder(downloadsPath_, fileName);
}

Result<files::Bytes> StorageManager::ReadKeptBinary(std::string_view fileName) const {
    // With a shared folder this lookup would only repeat the download one, so it fails before
    // touching the disk.
    if (keptPath_ == downloadsPath_) return Error("the kept files are the downloaded ones");
    return ReadUnder(keptPath_, fileName);
}

Result<files::Bytes> StorageManager::ReadEmbeddedBinary(std::string_view fileName) const {
    auto bytes = LoadingStreaming::Read(fileName);
    if (!bytes.Ok()) Log::Error(bytes.Message());
    return bytes;
}

Result<void> StorageManager::WriteBinary(std::string_view fileName, std::span<const std::uint8_t> data) const {
    // A downloaded copy that a power cut loses is fetched again; the player's own pictures
    // (kept) are written durably, also when they share the folder.
    return WriteUnder(downloadsPath_, fileName, data, keptPath_ == downloadsPath_);
}

Result<void> StorageManager::WriteKeptBinary(std::string_view fileName, std::span<const std::uint8_t> data) const {
    return WriteUnder(keptPath_, fileName, data, true);
}

Result<void> StorageManager::FlushDownloads() const {
    // The documents: the download folder's own files and its pages (not the many images).
    Result<void> pages = files::FlushFolder(pagesPath_);
    // Runs even when flushing the pages failed, so one bad folder does not keep the other from
    // being flushed; if both fail, the pages' error is the one returned.
    Result<void> documents = files::FlushFolder(downloadsPath_);
    return pages.Ok() ? documents : pages;
}

Task<> StorageManager::FlushDownloadsAsync() const {
    auto flush = [this] {
        // The failure ends here in the log: the awaiting caller gets no result and cannot tell
        // that the flush failed. Callers that depend on the outcome need FlushDownloads.
        if (auto flushed = FlushDownloads(); !flushed) LogFailure(flushed.Message());
        return true;
    };
    (void)co_await RunInBackground(flush);
}

Result<void> StorageManager::WriteUnder(const std::filesystem::path& folder, std::string_view fileName,
                                        std::span<const std::uint8_t> data, bool durable) const {
    PG_TRY(path, storage::ResolveUnder(folder, fileName));
    auto written = durable ? files::WriteAtomic(path, data) : files::WriteCache(path, data);
    if (!written.Ok()) LogFailure(written.Message());
    return written;
}

// GCC 12 takes the frame of a routine that awaits a worker's Result<Bytes> for the vector's own
// storage when it inlines the frame's destruction (-Wfree-nonheap-object, a false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
Task<Result<files::Bytes>> StorageManager::GetDownloadedBinaryFile(std::string fileName) const {
    co_return co_await RunInBackground(&StorageManager::ReadDownloadedBinary, this, fileName);
}

Task<Result<files::Bytes>> StorageManager::GetEmbeddedBinaryFile(std::string fileName) const {
    co_return co_await RunInBackground(&StorageManager::ReadEmbeddedBinary, this, fileName);
}

Task<Result<files::Bytes>> StorageManager::GetLocalBinaryFile(std::string fileName) const {
    Result<files::Bytes> downloaded = co_await GetDownloadedBinaryFile(fileName);
    // Any failure moves on to the next tier, an unreadable file as well as a missing one. If all
    // tiers fail, the caller receives the shipped read's error.
    if (downloaded.Ok()) co_return downloaded;
    if (keptPath_ != downloadsPath_) {
        Result<files::Bytes> kept = co_await RunInBackground(&StorageManager::ReadKeptBinary, this, fileName);
        if (kept.Ok()) co_return kept;
    }
    co_return co_await GetEmbeddedBinaryFile(fileName);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Task<Result<void>> StorageManager::SaveBinaryFile(std::string fileName, files::Bytes data) const {
    // The lambda takes the whole vector, so the span that WriteBinary expects is formed on the
    // worker from bytes that stay alive during the call.
    auto write = [this](const std::string& name, const files::Bytes& bytes) { return WriteBinary(name, bytes); };
    co_return co_await RunInBackground(write, fileName, std::move(data));
}

Task<Result<void>> StorageManager::SaveKeptBinaryFile(std::string fileName, files::Bytes data) const {
    auto write = [this](const std::string& name, const files::Bytes& bytes) { return WriteKeptBinary(name, bytes); };
    co_return co_await RunInBackground(write, fileName, std::move(data));
}

} // namespace pg
