#pragma once
// The content loader: the server list, the library, picture images and the localisation table,
// each answered first from the device (the download folder, else the shipped copies) and then
// refreshed from the content server. Newer documents are saved to the download folder and handed
// over a second time. Main thread only; the work runs as routines owned by the loader.
//
//   DataManager data(config, {&libraryManager.libraryVersion, &app.PreorderedPackTimestampActive,
//                             &app.PreorderKey, [&] { return progress.GetPreOrderList(); }});
//   data.GetLibraryInfo([&](auto library) { libraryManager.SetLibrary(library); });
//   data.GetImage(key, [&](TexturePtr texture) { if (texture) Show(texture); });
//
// What the server sends is not trusted: a page or index that does not parse, lists more than
// kMaxPageItems pictures or kMaxPages pages is refused; picture entries whose key cannot name a
// file are dropped; an image that does not decode is neither shown nor cached. Each of these is
// logged and the content the device had stays.
#include "services/config/GameConfig.h"
#include "base/DateTime.h"
#include "data/localization/LockitInfo.h"
#include "data/content/ServerDataManager.h"
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/storage/StorageManager.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "platform/Files.h"
#include "platform/prefs/Prefs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class IDataManager {
public:
    using LibraryCallback = std::function<void(std::shared_ptr<LibraryInfo>)>;
    using ImageCallback = std::function<void(TexturePtr)>; // null: no such picture anywhere
    using LockitCallback = std::function<void(std::shared_ptr<LockitInfo>)>;

    virtual ~IDataManager() = default;
    // Returns at once; calls back up to twice (the device's library, then the refreshed one).
    virtual void GetLibraryInfo(LibraryCallback callback) = 0;
    // Returns at once; calls back once with a point-filtered texture (shared: read it, do not
    // change it), or null.
    virtual void GetImage(std::string key, ImageCallback callback) = 0;
    // Saves encoded picture bytes (PNG) as that picture's local image.
    virtual Task<Result<void>> SaveImageAsync(std::string key, files::Bytes encodedImage) = 0;
    // Deletes what SaveImageAsync wrote for the key, when it exists.
    virtual Task<> RemoveImageAsync(std::string key) = 0;
    // Returns at once; calls back up to twice (the device's table, then a newer one).
    virtual void GetLockitInfo(LockitCallback callback) = 0;
};

// What the library refresh reads and writes outside the loader (all on the main thread). Null
// members are treated as absent: a missing layout version reads as 0.
struct DataManagerContext {
    prefs::PrefsInt* LibraryVersion = nullptr;       // the library manager's layout version
    prefs::PrefsBool* PackTimestampActive = nullptr; // app setting "pr_pack_time_active"
    prefs::PrefsString* PreorderKey = nullptr;       // app setting "pr_image_key"
    std::function<std::vector<std::string>()> GetPreOrderList; // the progress store's pre-order list
    // The game's clock: a refresh fetches this month's daily page first and then today's image,
    // so the daily banner fills before the rest of the library has come.
    std::function<DateTime()> Now;
};

class DataManager final : public IDataManager {
public:
    // Refusal limits for server documents.
    static constexpr std::size_t kMaxPageItems = 10000;
    static constexpr std::size_t kMaxPages = 10000;
    // Library pages fetched at the same time by a refresh.
    static constexpr std::size_t kPagesInFlight = 4;
    // Picture textures kept for the next ask (a library page or two of them).
    static constexpr std::size_t kImageCacheCapacity = 64;

    // Creates the storage (and its download folders) and starts the server-list update. The
    // configuration is kept by reference and must outlive the loader (it lives for the run).
    DataManager(const GameConfig& gameConfig, DataManagerContext context);

    void GetLibraryInfo(LibraryCallback callback) override;
    void GetImage(std::string key, ImageCallback callback) override;
    Task<Result<void>> SaveImageAsync(std::string key, files::Bytes encodedImage) override;
    Task<> RemoveImageAsync(std::string key) override;
    void GetLockitInfo(LockitCallback callback) override;

    // The routines behind the calls above, for callers that wait for them.
    Task<> UpdateServers();
    Task<std::shared_ptr<LibraryInfo>> UpdateLibrary(); // null when nothing changed or no server
    Task<> GetLibraryInfoTask(LibraryCallback callback);
    Task<> GetImageTask(std::string key, ImageCallback callback);
    Task<> GetLockitInfoTask(LockitCallback callback);

    bool ServersUpdated() const { return serversUpdated_; }
    ServerDataManager& Server() { return *serverDataManager_; }
    StorageManager& Storage() { return *storageManager_; }

    // The steps of the refresh that touch only their arguments (run in the background).
    // Page identifiers to download, in the server index's order.
    static std::vector<std::string> PagesToUpdate(const LibraryPagesInfo& server, const Result<LibraryPagesInfo>& local,
                                                  bool fullRefresh);
    // Moves the daily page of `today`'s month (its identifier is the year and month, 202612) to
    // the front of the pages to download, when it is among them.
    static void ThisMonthFirst(std::vector<std::string>& pages, DateTime today);
    // The key of the daily picture of `today` on a page, or empty.
    static std::string TodaysPicture(const LibraryPageImageList& page, DateTime today);
    // Marks up to five entries newer than the previous visit as new (none without a previous one).
    static void MarkNewPictures(ImageList& images, std::optional<std::int64_t> previousVersion,
                                const std::vector<std::string>& preorderList);
    // Drops entries whose key cannot name a file; false (logged) for a page too large to take.
    static bool SanitizePage(LibraryPageImageList& page, const std::string& pageId);
    // The picture as a texture with point filtering; null (logged) when the bytes do not decode.
    static TexturePtr DecodeTexture(const files::Bytes& bytes, const std::string& key);
    // ServerLockitSuburl and MetaSubUrl joined with "/".
    std::string MetaPath() const;

private:
    const GameConfig& gameConfig_;
    DataManagerContext context_;
    std::unique_ptr<StorageManager> storageManager_;
    std::unique_ptr<ServerDataManager> serverDataManager_;
    bool serversUpdated_ = false;
    // Pictures asked for lately, fetched by GetImageTask (decoded off the main thread).
    TextureCache images_;
    Lifetime lifetime_; // last: routines end before the members they use
};

} // namespace pg
