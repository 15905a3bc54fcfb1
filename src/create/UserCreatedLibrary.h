#pragma once
// The player's own pictures: one PNG per picture, saved like a downloaded picture image, plus an
// entry in a small library document of its own, "Libraries/user_created_library.bin" under the
// private folder (an object graph of LibraryInfo). The progress store merges these entries with
// the server library, so an own picture is listed, opened and painted like any other.
//
//   UserCreatedLibrary own({.Library = &library, .Data = &data, .FindPicture = ...});
//   co_await own.Initialize();                        // start-up
//   auto [ok, entry] = co_await own.CreateNewGame(&square, sliderValue);
//
// Every change is written at once; a write that fails leaves the previous document whole, the
// entry out of the list and (for a new picture) no image file behind. Main thread only, except the
// first read of the document, which runs on a worker.
#include "data/content/DataManager.h"
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryManager.h"
#include "engine/time/Task.h"
#include "base/Image.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pg {

class UserCreatedLibrary {
public:
    static constexpr std::string_view FileName = "user_created_library.bin";

    struct Context {
        LibraryManager* Library = nullptr;
        IDataManager* Data = nullptr;
        // The progress store's entry for a key (ProgressManager::GetImageInfo), or null.
        std::function<ImageInfoPtr(std::string_view)> FindPicture;
        // The painting game forgets its current picture when that is the key (its ResetKey).
        std::function<void(std::string_view)> ForgetCurrentPicture;
        // Milliseconds since 1970 UTC; the system clock when empty.
        std::function<std::int64_t()> NowMilliseconds;
        // The private folder; LoadingLocal::LocalPath() when empty.
        std::filesystem::path Root;
    };

    explicit UserCreatedLibrary(Context context);
    ~UserCreatedLibrary();
    UserCreatedLibrary(const UserCreatedLibrary&) = delete;
    UserCreatedLibrary& operator=(const UserCreatedLibrary&) = delete;

    std::filesystem::path Path() const { return path_; }

    // Loads the document, then refreshes the library so the progress store sees the pictures.
    Task<> Initialize();
    // Runs CacheLibrary on a worker.
    Task<> LoadLibrary();
    // Nothing when already loaded. Otherwise makes "Libraries" and reads the document; a missing
    // or unreadable one starts an empty library.
    void CacheLibrary();

    // Writes the document; false when the write failed (the old file stays whole).
    Task<bool> SaveAsync();
    // Stores `image` as a new own picture: (true, the progress store's entry) or (false, null)
    // after the toast "error_create_picture". difficultyLevel (the slider value) is not used.
    Task<std::pair<bool, ImageInfoPtr>> CreateNewGame(const Image* image, float difficultyLevel);
    Task<bool> AddNewImage(ImageInfoPtr imageInfo);
    // Only an own picture in the list; its image file and progress are left to the caller.
    Task<bool> DeleteImage(ImageInfoPtr imageInfo);

    // Null until loaded.
    const std::shared_ptr<LibraryInfo>& libraryInfo() const { return libraryInfo_; }

    // The document as read from the disk (on a worker at start-up).
    struct Loaded {
        std::shared_ptr<LibraryInfo> Info;
        std::string Problem;            // why it could not be read; empty when it could (or was missing)
        std::filesystem::path KeptAs;   // where the unreadable document was moved
    };

private:
    std::int64_t Now() const;
    void Fail();
    void Take(Loaded loaded);
    // After an unreadable document: lists the own pictures from their images (keys from the file
    // names, size classes from the PNGs) and says so in one log line.
    void RebuildFromImages();
    std::vector<std::filesystem::path> ImageFolders() const;

    bool rebuildPending_ = false;
    bool writable_ = true; // false when an unreadable document could not be moved out of the way
    std::string damage_;
    std::filesystem::path keptAs_;

    Context context_;
    std::filesystem::path path_;
    std::shared_ptr<LibraryInfo> libraryInfo_;
};

} // namespace pg
