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
#include "data/library/AsyncResult.h"
#include "engine/Result.h"
#include "engine/time/Task.h"
#include "platform/Files.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pg {

class StorageManager {
public:
    // Creates the download folders under LoadingLocal::LocalPath() when missing.
    StorageManager();

    const std::filesystem::path& DownloadsPath() const { return downloadsPath_; }
    const std::filesystem::path& PagesPath() const { return pagesPath_; }
    const std::filesystem::path& ImagesPath() const { return imagesPath_; }

    // The download-folder file: failure when missing (quietly) or unreadable (logged).
    AsyncResult<files::Bytes> ReadDownloadedBinary(std::string_view fileName) const;
    // The shipped file: failure, logged as an error, when it cannot be read.
    AsyncResult<files::Bytes> ReadEmbeddedBinary(std::string_view fileName) const;
    // Replaces the download-folder file; false (logged) when it could not be written.
    bool WriteBinary(std::string_view fileName, std::span<const std::uint8_t> data) const;

    // The same in the background. The storage manager must outlive the routines (it lives for
    // the run).
    Task<AsyncResult<files::Bytes>> GetDownloadedBinaryFile(std::string fileName) const;
    Task<AsyncResult<files::Bytes>> GetEmbeddedBinaryFile(std::string fileName) const;
    // The downloaded file, else the shipped one.
    Task<AsyncResult<files::Bytes>> GetLocalBinaryFile(std::string fileName) const;
    Task<bool> SaveBinaryFile(std::string fileName, files::Bytes data) const;

private:
    std::filesystem::path downloadsPath_;
    std::filesystem::path pagesPath_;
    std::filesystem::path imagesPath_;
};

} // namespace pg
