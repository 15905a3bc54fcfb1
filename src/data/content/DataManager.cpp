#include "data/content/DataManager.h"

#include <deque>

#include "data/library/MetaInfo.h"
#include "data/library/ServersInfo.h"
#include "data/progress/DailyLibrary.h"
#include "data/storage/LoadingLocal.h"
#include "data/storage/StoragePaths.h"
#include "base/Log.h"
#include "engine/time/Background.h"
#include "engine/time/Routines.h"
#include "platform/image/ImageCodec.h"
#include "model/PictureBounds.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <unordered_set>

namespace pg {

DataManager::DataManager(const GameConfig& gameConfig, DataManagerContext context)
    : gameConfig_(gameConfig),
      context_(std::move(context)),
      storageManager_(std::make_unique<StorageManager>()),
      serverDataManager_(std::make_unique<ServerDataManager>(gameConfig)),
      images_([this](const std::string& key, TextureCache::Done done) {
          StartRoutine(lifetime_, GetImageTask(key, std::move(done)));
      }, kImageCacheCapacity) {
    // Documents answered with an ETag or Last-Modified are asked for again only if they changed.
    NetworkManager::SetConditionalFolder(LoadingLocal::DownloadsPath() / "Validators");
    StartRoutine(lifetime_, UpdateServers());
}

Task<> DataManager::UpdateServers() {
    // An empty list never replaces the one the walk has (the fall-back servers), nor a saved one.
    Result<ServersInfo> local = co_await storageManager_->GetLocalVersion<ServersInfo>(gameConfig_.ServersFileName);
    if (local.Ok() && !local.Value().Servers.empty()) serverDataManager_->SetServers(local.Value().Servers);
    Result<ServersInfo> remote =
        co_await serverDataManager_->GetServerVersion<ServersInfo>(gameConfig_.ServerServersSuburl, 0);
    if (remote.Ok() && remote.Value().Servers.empty()) {
        Log::Warning("[DataManager] the server list from the server is empty; the list kept is used");
    } else if (remote.Ok()) {
        serverDataManager_->SetServers(remote.Value().Servers);
        // A copy that cannot be written is logged (by the storage); this run goes on with the one in memory.
        (void)co_await storageManager_->SaveVersion(gameConfig_.ServersFileName, std::move(remote).Value());
    }
    serversUpdated_ = true;
}

// ---- library ----

void DataManager::GetLibraryInfo(LibraryCallback callback) {
    StartRoutine(lifetime_, GetLibraryInfoTask(std::move(callback)));
}

Task<> DataManager::GetLibraryInfoTask(LibraryCallback callback) {
    Result<LibraryInfo> local = co_await storageManager_->GetLocalVersion<LibraryInfo>(gameConfig_.LibraryFileName);
    if (local.Ok() && callback) callback(std::make_shared<LibraryInfo>(std::move(local).Value()));
    std::shared_ptr<LibraryInfo> refreshed = co_await UpdateLibrary();
    if (refreshed && callback) callback(refreshed);
}

std::vector<std::string> DataManager::PagesToUpdate(const LibraryPagesInfo& server,
                                                    const Result<LibraryPagesInfo>& local, bool fullRefresh) {
    std::vector<std::string> pages;
    for (const auto& [id, page] : server.Pages) {
        const LibraryPageInfo* cached = (fullRefresh || !local.Ok()) ? nullptr : local.Value().Find(id);
        if (!cached || cached->Timestamp < page.Timestamp) pages.push_back(id);
    }
    return pages;
}

void DataManager::MarkNewPictures(ImageList& images, std::optional<std::int64_t> previousVersion,
                                  const std::vector<std::string>& preorderList) {
    // Without an earlier index there is nothing to compare with, and the entries keep the flags
    // they came with.
    if (!previousVersion) return;
    const std::int64_t v = *previousVersion;
    std::unordered_set<std::string> preordered(preorderList.begin(), preorderList.end());
    int count = 0;
    for (const ImageInfoPtr& image : images) {
        if (!image) continue;
        // A previous version of 0 counts as no earlier visit; otherwise any picture with a
        // positive Modified would be marked.
        if (v > 0 && v < image->Modified) {
            if (preordered.contains(image->Key)) {
                image->NewImage = false;
            } else {
                image->NewImage = true;
                // The fifth mark ends the loop, and later entries stay as they were. Pre-ordered
                // pictures do not use up any of the five.
                if (++count > 4) break;
            }
        } else {
            image->NewImage = false;
        }
    }
}

bool DataManager::SanitizePage(LibraryPageImageList& page, const std::string& pageId) {
    if (page.Items.size() > kMaxPageItems) {
        Log::Warning("[DataManager] page " + pageId + " lists " + std::to_string(page.Items.size()) +
                     " pictures (more than " + std::to_string(kMaxPageItems) + "); refused");
        return false;
    }
    if (page.ParsedElements > page.Items.size())
        Log::Warning("[DataManager] page " + pageId + ": dropped " + std::to_string(page.ParsedElements - page.Items.size()) +
                     " entries that are not pictures");
    std::size_t before = page.Items.size();
    std::erase_if(page.Items, [](const ImageInfoPtr& image) { return !image || !files::IsSafeFileName(image->Key); });
    if (page.Items.size() != before)
        Log::Warning("[DataManager] page " + pageId + ": dropped " + std::to_string(before - page.Items.size()) +
                     " pictures whose key cannot name a file");
    // A page of entries none of which can be read is a broken answer, not a page the server emptied.
    if (page.Items.empty() && page.ParsedElements > 0) {
        Log::Warning("[DataManager] page " + pageId + " has no readable picture in its " +
                     std::to_string(page.ParsedElements) + " entries; refused");
        return false;
    }
    return true;
}

namespace {

// The identifier of a month's daily page: its year and month, 202612.
std::string MonthPageId(DateTime day) { return std::to_string(day.Year() * 100 + day.Month()); }

} // namespace

void DataManager::ThisMonthFirst(std::vector<std::string>& pages, DateTime today) {
    auto it = std::find(pages.begin(), pages.end(), MonthPageId(today));
    if (it != pages.end()) std::rotate(pages.begin(), it, it + 1);
}

std::string DataManager::TodaysPicture(const LibraryPageImageList& page, DateTime today) {
    const DateTime day = today.Date();
    for (const ImageInfoPtr& image : page.Items) {
        if (!image || !image->daily) continue;
        if (std::optional<DateTime> date = ParseDailyDate(image->dailyDate); date && date->Year() == day.Year() &&
                                                                          date->Month() == day.Month() && date->Day() == day.Day())
            return image->Key;
    }
    return {};
}

Task<std::shared_ptr<LibraryInfo>> DataManager::UpdateLibrary() {
    Result<LibraryPagesInfo> local = co_await storageManager_->GetLocalVersion<LibraryPagesInfo>(gameConfig_.PagesFileName);
    Result<LibraryPagesInfo> fetched =
        co_await serverDataManager_->GetServerVersion<LibraryPagesInfo>(gameConfig_.ServerPagesSuburl, 0);
    if (!fetched.Ok()) co_return nullptr;
    LibraryPagesInfo server = std::move(fetched).Value();
    if (server.Pages.size() > kMaxPages) {
        Log::Warning("[DataManager] the page index lists " + std::to_string(server.Pages.size()) + " pages; refused");
        co_return nullptr;
    }

    const bool fullRefresh = !context_.LibraryVersion || context_.LibraryVersion->Value() != 1;
    std::vector<std::string> toUpdate =
        co_await RunInBackground(&DataManager::PagesToUpdate, std::cref(server), std::cref(local), fullRefresh);
    // This month's daily page comes first, and today's picture's image right after it, so the
    // daily banner fills while the rest of the library is still on its way.
    const std::optional<DateTime> today = context_.Now ? std::optional<DateTime>(context_.Now()) : std::nullopt;
    std::string thisMonth;
    if (today) {
        ThisMonthFirst(toUpdate, *today);
        thisMonth = MonthPageId(*today);
    }
    if (toUpdate.empty()) {
        // Every page is up to date, but a refresh of an earlier version that ended between
        // writing the index and the library left no library built from them: build it now.
        Result<std::filesystem::path> built = storage::ResolveUnder(storageManager_->DownloadsPath(), gameConfig_.LibraryFileName);
        std::error_code ec;
        if (!built.Ok() || std::filesystem::exists(*built, ec)) {
            if (context_.PackTimestampActive) context_.PackTimestampActive->Set(true);
            co_return nullptr;
        }
        Log::Info("[DataManager] the page index is newer than the library; the library is built again");
    }

    // The index kept on the device must not claim a page that never arrived, or the next refresh
    // would take it as up to date and never ask for it again: such a page keeps the timestamp of
    // the cached copy (none: 0, so it is asked for next time).
    LibraryPagesInfo kept = server;
    // Up to kPagesInFlight pages are fetched at a time (the client keeps its connections alive
    // between them); each is checked and saved in the list's order as it comes.
    std::deque<Task<Result<LibraryPageImageList>>> inFlight;
    std::size_t requested = 0;
    auto request = [this, &server, &toUpdate, &requested, &inFlight] {
        const LibraryPageInfo& page = *server.Find(toUpdate[requested++]);
        inFlight.push_back(serverDataManager_->GetServerVersion<LibraryPageImageList>(
            content::FormatPath(gameConfig_.ServerPageSuburlFormat, std::to_string(page.PageIndex)), page.Timestamp));
    };
    for (const std::string& id : toUpdate) {
        while (requested < toUpdate.size() && inFlight.size() < kPagesInFlight) request();
        const LibraryPageInfo page = *server.Find(id);
        const std::string number = std::to_string(page.PageIndex);
        Task<Result<LibraryPageImageList>> fetch = std::move(inFlight.front());
        inFlight.pop_front();
        Result<LibraryPageImageList> downloaded = co_await fetch;
        bool stored = false;
        if (!downloaded.Ok()) {
            Log::Warning("[DataManager] page " + id + " could not be fetched; the cached copy stays");
        } else {
            LibraryPageImageList list = std::move(downloaded).Value();
            std::optional<std::string> fileName = storage::FormatKeyFileName(gameConfig_.PageFileNameFormat, number);
            if (SanitizePage(list, id) && fileName) {
                list.Version = page.Timestamp;
                if (today && id == thisMonth)
                    if (std::string key = TodaysPicture(list, *today); !key.empty()) GetImage(key, nullptr);
                Result<void> saved = co_await storageManager_->SaveVersion(*fileName, std::move(list));
                stored = saved.Ok();
            }
        }
        if (!stored) {
            const LibraryPageInfo* cached = local.Ok() ? local.Value().Find(id) : nullptr;
            LibraryPageInfo previous = page;
            previous.Timestamp = cached ? std::min(cached->Timestamp, page.Timestamp) : 0;
            kept.Set(id, previous);
        }
    }

    if (context_.LibraryVersion) context_.LibraryVersion->Set(1);


    auto library = std::make_shared<LibraryInfo>();
    co_await WaitTime(0.002);
    for (const auto& [id, page] : server.Pages) {
        std::optional<std::string> fileName = storage::FormatKeyFileName(gameConfig_.PageFileNameFormat, id);
        if (!fileName) continue;
        Result<LibraryPageImageList> cached = co_await storageManager_->GetLocalVersion<LibraryPageImageList>(*fileName);
        if (!cached.Ok()) continue;
        LibraryPageImageList list = std::move(cached).Value();
        if (!SanitizePage(list, id)) continue;
        library->Images.insert(library->Images.end(), list.Items.begin(), list.Items.end());
    }
    co_await WaitTime(0.002);

    if (context_.PackTimestampActive) context_.PackTimestampActive->Set(true);
    std::optional<std::string> preorderKey;
    if (context_.PreorderKey && context_.PreorderKey->Exists()) preorderKey = context_.PreorderKey->Value();
    PreorderContext reorder{
        .GetPreOrderList = context_.GetPreOrderList,
        .PackTimestampActive = [this] { return context_.PackTimestampActive && context_.PackTimestampActive->Value(); },
        .HasStoredPreorderKey = [this] { return context_.PreorderKey && context_.PreorderKey->Exists(); },
        .StorePreorderKey = [this](const std::string& key) { if (context_.PreorderKey) context_.PreorderKey->Set(key); },
    };
    co_await library->Reorder(preorderKey, reorder);

    std::vector<std::string> preorderList;
    if (context_.GetPreOrderList) preorderList = context_.GetPreOrderList();
    std::optional<std::int64_t> previous;
    if (local.Ok()) previous = local.Value().Version;
    co_await RunInBackground(&DataManager::MarkNewPictures, std::ref(library->Images), previous, std::cref(preorderList));

    (void)co_await storageManager_->SaveVersion(gameConfig_.LibraryFileName, *library);
    // The index goes last: it says which pages are up to date, so a refresh cut short before the
    // library was written finds those pages still to do and builds the library again. The pages
    // and the library are cached copies, not waited onto the disk one by one: they are flushed
    // together before the index, which a power cut may then lose (every page is fetched again).
    co_await storageManager_->FlushDownloadsAsync();
    std::int64_t greatest = 0;
    for (const auto& [id, page] : server.Pages) greatest = std::max(greatest, page.Timestamp);
    kept.Version = greatest;
    (void)co_await storageManager_->SaveVersion(gameConfig_.PagesFileName, kept);
    co_return library;
}

// ---- picture images ----

TexturePtr DataManager::DecodeTexture(const files::Bytes& bytes, const std::string& key) {
    // A picture larger than the game plays is refused from its header, before it takes memory.
    Result<Image> image = PictureBounds::Decode(bytes);
    if (!image.Ok() || image->Width() <= 0 || image->Height() <= 0) {
        Log::Warning("[DataManager] the image of picture " + key + " does not decode" +
                     (image.Ok() ? std::string() : ": " + image.Message()));
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(image->Pixels().begin(), image->Pixels().end());
    return Texture::Create(image->Width(), image->Height(), std::move(rgba), TextureFilter::Point);
}

// The cache gets a missing picture through the function given to it in the constructor, which
// starts GetImageTask.
void DataManager::GetImage(std::string key, ImageCallback callback) { images_.Get(key, std::move(callback)); }

Task<> DataManager::GetImageTask(std::string key, ImageCallback callback) {
    auto answer = [&callback](TexturePtr texture) { if (callback) callback(std::move(texture)); };
    std::optional<std::string> fileName = storage::FormatKeyFileName(gameConfig_.ImageFileNameFormat, key);
    if (!fileName) {
        answer(nullptr);
        co_return;
    }
    Result<files::Bytes> local = co_await storageManager_->GetLocalBinaryFile(*fileName);
    if (local.Ok()) {
        // Inflating a picture takes longer than a frame has: a worker does it.
        TexturePtr texture = co_await RunInBackground(&DataManager::DecodeTexture, std::move(local).Value(), key);
        if (texture) {
            answer(std::move(texture));
            co_return;
        }
    }
    Result<files::Bytes> remote =
        co_await serverDataManager_->GetServerBinaryFile(content::FormatPath(gameConfig_.ServerImageSuburlFormat, key));
    if (!remote.Ok()) {
        answer(nullptr);
        co_return;
    }
    TexturePtr texture = co_await RunInBackground(&DataManager::DecodeTexture, remote.Value(), key);
    if (texture) (void)co_await storageManager_->SaveBinaryFile(*fileName, std::move(remote).Value());
    answer(std::move(texture));
}

Task<Result<void>> DataManager::SaveImageAsync(std::string key, files::Bytes encodedImage) {
    std::optional<std::string> fileName = storage::FormatKeyFileName(gameConfig_.ImageFileNameFormat, key);
    if (!fileName) co_return Error("refused picture key " + key);
    // Only the player's own pictures are saved here: they are kept with the player's data.
    Result<void> saved = co_await storageManager_->SaveKeptBinaryFile(*fileName, std::move(encodedImage));
    images_.Forget(key); // the kept texture, or one being read, is of the file before
    co_return saved;
}

namespace {
void RemoveFile(std::filesystem::path path) {
    std::error_code ec;
    // The error_code form does not throw, and a file that does not exist is not an error for it.
    std::filesystem::remove(path, ec);
    if (ec) Log::Warning("[DataManager] cannot delete " + path.string() + ": " + ec.message());
}
} // namespace

Task<> DataManager::RemoveImageAsync(std::string key) {
    std::optional<std::string> fileName = storage::FormatKeyFileName(gameConfig_.ImageFileNameFormat, key);
    if (!fileName) co_return;
    for (const auto& folder : {storageManager_->KeptPath(), storageManager_->DownloadsPath()}) {
        Result<std::filesystem::path> path = storage::ResolveUnder(folder, *fileName);
        if (!path.Ok()) co_return;
        std::filesystem::path target = *path;
        co_await RunInBackground(RemoveFile, target);
    }
    images_.Forget(key);
}

// ---- localisation table ----

std::string DataManager::MetaPath() const {
    const std::string& folder = gameConfig_.ServerLockitSuburl;
    // "texts" and "texts/" lead to the same path. An empty folder adds no slash, because a leading
    // slash would make ResolveReference drop the folders of the base.
    if (folder.empty() || folder.back() == '/') return folder + gameConfig_.MetaSubUrl;
    return folder + "/" + gameConfig_.MetaSubUrl;
}

void DataManager::GetLockitInfo(LockitCallback callback) {
    StartRoutine(lifetime_, GetLockitInfoTask(std::move(callback)));
}

Task<> DataManager::GetLockitInfoTask(LockitCallback callback) {
    Result<LockitInfo> downloaded = co_await storageManager_->GetDownloadedVersion<LockitInfo>(gameConfig_.LockitFileName);
    Result<LockitInfo> shipped = co_await storageManager_->GetEmbeddedVersion<LockitInfo>(gameConfig_.LockitFileName);
    const bool useShipped = !downloaded.Ok() ||
                            (shipped.Ok() && downloaded.Value().Version < shipped.Value().Version);
    Result<LockitInfo>& chosen = useShipped ? shipped : downloaded;
    if (chosen.Ok() && callback) callback(std::make_shared<LockitInfo>(chosen.Value()));

    Result<MetaInfo> meta = co_await serverDataManager_->GetServerVersion<MetaInfo>(MetaPath(), 0);
    if (!meta.Ok()) co_return;
    const std::int64_t timestamp = meta.Value().Timestamp;
    if (chosen.Ok() && chosen.Value().Version >= timestamp) co_return;

    Result<LockitInfo> fetched =
        co_await serverDataManager_->GetServerVersion<LockitInfo>(gameConfig_.ServerLockitSuburl, 0);
    if (!fetched.Ok()) co_return;
    auto table = std::make_shared<LockitInfo>(std::move(fetched).Value());
    table->Version = timestamp;
    if (callback) callback(table);
    (void)co_await storageManager_->SaveVersion(gameConfig_.LockitFileName, *table);
}

} // namespace pg
