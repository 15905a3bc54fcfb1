/*
 * Keeps the lists, the cached records and the files in "Progress" in step. Start-up goes through
 * CreateProgressManager, which converts an old store into one file per picture; UpdateLibrary then
 * builds the lists from the file names. GetImageProgressData loads a record on first use and
 * caches it, and the game changes that shared object in place. UpdateImageProgressAndSave later
 * files the picture by the object's status and hands a snapshot to the write queue. Code that
 * reads files a queued save may change has to call Flush first, and keptRecords_ blocks saves over
 * files that could be neither read nor moved.
 */
#include "data/progress/ProgressManager.h"

#include "data/progress/ProgressFiles.h"
#include "data/storage/LoadingBinary.h"
#include "data/storage/LoadingLocal.h"
#include "data/storage/StoragePaths.h"
#include "base/Log.h"
#include "engine/time/Routines.h"
#include "model/DateTicks.h"

#include <algorithm>
#include <utility>

namespace pg {

std::unique_ptr<ProgressManager> ProgressManager::instance_;

ProgressManager::ProgressManager(ProgressSettings settings) : settings_(std::move(settings)) {}

// The members are still whole while this body runs, so the queue can finish its writes before it
// is destroyed.
ProgressManager::~ProgressManager() { Flush(); }

void ProgressManager::Flush() { writes_->Flush(); }

void ProgressManager::OnApplicationPause(bool paused) {
    if (paused) Flush();
}

Task<ProgressManager*> ProgressManager::CreateProgressManager(ProgressSettings settings) {
    // The new object is built before reset destroys an earlier instance, whose destructor flushes
    // its writes before the new one looks at any file. The private constructor rules out
    // make_unique.
    instance_.reset(new ProgressManager(std::move(settings)));
    ProgressManager* self = instance_.get();
    LoadingBinary::CreateDirectory(progress::Folder);

    std::filesystem::path oldFile = LoadingLocal::LocalPath() / ProgressPath / ProgressFile;
    self->conversion_.Found = files::Exists(oldFile);
    std::filesystem::path marker = LoadingLocal::LocalPath() / ProgressPath / ConvertedMarker;
    // The picture files may be newer than the old store by now, so it is not even read. Found
    // stays true and Read false.
    if (self->conversion_.Found && files::Exists(marker)) {
        Log::Warning("[Split Saves] the old store was converted before and could not be deleted; it is left alone");
        self->progressData_ = std::make_unique<LibraryProgressData>();
        co_return self;
    }
    std::error_code ec;
    if (!self->conversion_.Found && std::filesystem::exists(std::filesystem::symlink_status(oldFile, ec))) {
        // A link that leads nowhere (or round in a loop) stands where the old store would be.
        self->conversion_.Found = true;
        Log::Error("[Split Saves] the old store cannot be read (" + files::ReadFile(oldFile).Message +
                   "); it is left as it is");
        self->progressData_ = std::make_unique<LibraryProgressData>();
        co_return self;
    }
    std::optional<legacy::ProgressStore> old = legacy::ReadProgressFile(oldFile);
    self->conversion_.Read = old.has_value();

    // The conversion works on files alone and does not need the lists, so the empty data can be
    // set up first; Ready answers true from here on.
    self->progressData_ = std::make_unique<LibraryProgressData>();
    if (old) co_await self->ConvertOldStore(std::move(*old));
    co_return self;
}

// Each call goes through all the records again, including those already written, and its counts
// replace the earlier ones. With three records, one unsafe key and one failed write, the first
// pass leaves Skipped 1 and Failures 1; if the second succeeds, it leaves Skipped 1, Failures 0
// and Attempts 2.
int ProgressManager::WriteConvertedRecords(const legacy::ProgressStore& store) {
    int failures = 0;
    int skipped = 0;
    for (const ImageProgressData& record : store.Records) {
        if (!files::IsSafeFileName(record.Key)) {
            // No file can ever be written for it; retrying would never end.
            if (conversion_.Attempts == 0) Log::Error("[Split Saves] record with a key that cannot name a file is skipped");
            ++skipped;
            continue;
        }
        if (!progress::WriteConverted(record).Ok()) ++failures;
    }
    // Raised only after the loop, so Attempts is still 0 throughout the first pass and the skipped
    // keys are logged in that pass alone.
    ++conversion_.Attempts;
    conversion_.Failures = failures;
    conversion_.Skipped = skipped;
    return failures;
}

Task<> ProgressManager::ConvertOldStore(legacy::ProgressStore store) {
    // The summary is taken before any write, so it is complete even if the conversion stops early.
    for (const ImageProgressData& record : store.Records) {
        ConvertedRecord seen{record.Key, record.Started, record.Finished};
        seen.Skipped = !files::IsSafeFileName(record.Key);
        if (record.Progress) {
            seen.Width = record.Progress->Width();
            seen.Height = record.Progress->Height();
            seen.Filled = record.Progress->FilledCount();
        }
        conversion_.Records.push_back(std::move(seen));
    }
    int failures = WriteConvertedRecords(store);
    while (failures > 0) {
        Log::Error("[Split Saves] error when split saving with " + std::to_string(failures) + " errors");
        // Without a frame loop there is nobody to wait for: keep the old file for the next start.
        if (!Scheduler::Current()) co_return;
        co_await Delay(0.1);
        // Leaving here keeps the old store without a marker, so the next start converts it again
        // from the beginning.
        if (settings_.ShuttingDown && settings_.ShuttingDown()) co_return;
        failures = WriteConvertedRecords(store);
    }
    std::string oldFile = std::string(ProgressPath) + "/" + std::string(ProgressFile);
    if (conversion_.Skipped > 0) {
        // The skipped records live only in the old store: keep it, out of the way of the next start.
        std::filesystem::path from = LoadingLocal::LocalPath() / oldFile;
        std::filesystem::path to = LoadingLocal::LocalPath() / ProgressPath / SkippedRecordsFile;
        // Looks for a free name, since a rename may replace an existing file: first the plain
        // name, then the same name with "-2", "-3" and so on.
        for (int n = 2; files::Exists(to); ++n)
            to = LoadingLocal::LocalPath() / ProgressPath / (std::string(SkippedRecordsFile) + "-" + std::to_string(n));
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        // A failed rename needs no branch of its own: the old store is then still at its name and
        // the check below deals with it.
        if (!ec) {
            conversion_.KeptAs = to;
            Log::Warning("[Split Saves] " + std::to_string(conversion_.Skipped) +
                         " records could not be converted; the old store was kept as " + to.string());
        }
    } else {
        LoadingBinary::Remove(oldFile);
    }
    // One check covers both the removal and the rename. The marker written here only has to exist,
    // because CreateProgressManager does not read its text, and Complete stays false.
    if (LoadingBinary::Exists(oldFile)) {
        Log::Error("[Split Saves] converted, but the old store could not be deleted");
        // Converting it again at the next start would overwrite the progress made since.
        std::filesystem::path marker = LoadingLocal::LocalPath() / ProgressPath / ConvertedMarker;
        if (!files::WriteAtomic(marker, std::string_view("converted\n")).Ok())
            Log::Error("[Split Saves] cannot mark the old store as converted");
        co_return;
    }
    conversion_.Complete = true;
    Log::Info("[Split Saves] complete!");
}

DateTime ProgressManager::Now() const {
    return settings_.Now ? settings_.Now() : SystemWallClock().Now();
}

// No value means that the folder could not be listed, and makes UpdateLibrary look the files up by
// name. An empty list means that there is nothing to show.
std::optional<std::vector<std::string>> ProgressManager::ListProgressFiles() {
    std::vector<std::string> names;
    auto folder = LoadingBinary::PathOf(progress::Folder);
    if (!folder) return names;
    auto listed = files::ListFolder(*folder);
    if (listed) {
        for (const files::FolderEntry& entry : *listed) {
            if (storage::IsLeftoverTempFile(entry.Name)) continue;
            // The Damaged folder is itself an entry here. ParseFileName refuses its name, so it is
            // passed over and not moved into itself.
            if (!entry.Regular) {
                // A folder, a pipe or a device where a progress file belongs holds no progress: it
                // goes out of the way of the picture's next save (tried once a run), and the
                // picture counts as new.
                if (LibraryProgressData::ParseFileName(entry.Name) && reportedEntries_.insert(entry.Name).second)
                    (void)progress::MoveAside(std::string(progress::Folder) + "/" + entry.Name,
                                        "is " + files::DescribeNonRegular(*folder / entry.Name) + ", not a progress file");
                continue;
            }
            names.push_back(entry.Name);
        }
        std::sort(names.begin(), names.end()); // the same order on every file system
        return names;
    }
    // exchange returns the old flag and sets it in one step, so only the first failed listing is
    // logged.
    if (!std::exchange(listingReported_, true))
        Log::Error("[ProgressManager] " + listed.Message() + "; each picture's progress files are looked up by name");
    return std::nullopt;
}

// Walks ImageInfos, so the library must have been filled before the call. A started picture "cat"
// adds "cat.sfs", the same form of name that a listing gives.
std::vector<std::string> ProgressManager::ProbeProgressFiles() const {
    std::vector<std::string> names;
    for (const auto& [key, info] : progressData_->ImageInfos) {
        for (auto name : {progress::StartedFile(key), progress::FinishedFile(key)}) {
            auto path = name ? LoadingBinary::PathOf(*name) : std::nullopt;
            std::error_code ec;
            if (path && std::filesystem::exists(std::filesystem::symlink_status(*path, ec)))
                names.push_back(path->filename().string());
        }
    }
    // The map is unordered; sorting gives the same order that ListProgressFiles produces.
    std::sort(names.begin(), names.end());
    return names;
}

void ProgressManager::UpdateLibrary(const ImageList& images, const ImageList* userCreatedImages) {
    Flush(); // the lists come from the folder's files, which must show every save made so far
    std::optional<std::vector<std::string>> names = ListProgressFiles();
    if (!names) {
        // The folder cannot be listed, but its files may still be there: ask for each picture's
        // files by name, so that no picture in progress is taken as new (and its record written over).
        progressData_->UpdateLibrary(images, userCreatedImages, {}, settings_.Preorder);
        names = ProbeProgressFiles();
    }
    // After a failed listing this is the second pass: the first ran without file names, only to
    // make the keys known to ProbeProgressFiles. Listeners are told once, when the lists are
    // final.
    progressData_->UpdateLibrary(images, userCreatedImages, *names, settings_.Preorder);
    OnModified();
}

// Counts the days not yet used within the seven that follow the first reorder date. With first on
// day 10, last on day 12 and today on day 14, end is day 14 and days is 2; if today is day 20, end
// stops at day 17 and days is 5. Once last is past the window the count turns negative and is held
// at -1.
void ProgressManager::ReorderLibrary() {
    DateTime today = Now().Date();
    DateTime first = settings_.FirstLibraryReorderDate ? settings_.FirstLibraryReorderDate() : DateTime::MinValue();
    DateTime last = settings_.LastLibraryReorderDate ? settings_.LastLibraryReorderDate() : DateTime::MinValue();
    DateTime end = std::min(first.AddDays(7), today);
    std::int64_t days = (end.Ticks - last.Date().Ticks) / DateTime::TicksPerDay;
    bool oldUser = settings_.OldUser && settings_.OldUser();
    progressData_->ReorderLibrary(int(std::clamp<std::int64_t>(days, -1, 7)), oldUser, today);
    // The date is stored even when no picture was moved, and only ever moves forward, so a clock
    // set back does not open the same days again.
    if (today > last && settings_.StoreLastLibraryReorderDate) settings_.StoreLastLibraryReorderDate(today);
}

void ProgressManager::RemoveUserCreatedInfoFromLibrary(const ImageInfoPtr& imageInfo) {
    if (!imageInfo) return;
    LibraryProgressData& data = *progressData_;
    // The caller's object may be a different one from the listed object with the same key, so both
    // are taken out. Find has to run before the key is erased below.
    for (const ImageInfoPtr& entry : {imageInfo, data.Find(imageInfo->Key)}) {
        if (!entry) continue;
        data.UserCreatedImageInfosList.Remove(entry);
        data.ImageInfosInProgressList.Remove(entry);
        data.ImageInfosFinishedList.Remove(entry);
        data.ImageInfosList.Remove(entry);
    }
    data.ImageInfos.erase(imageInfo->Key);
    OnModified();
}

ImageInfoPtr ProgressManager::GetImageInfo(std::string_view key) const {
    return progressData_->Find(key);
}

bool ProgressManager::GetDailyDate(std::string_view imageKey, DateTime& date) const {
    // Set first, so that date holds a usable value on every way out.
    date = Now();
    ImageInfoPtr info = progressData_->Find(imageKey);
    if (!info || !info->daily) return false;
    std::optional<DateTime> parsed = ParseDailyDate(info->dailyDate);
    date = parsed ? *parsed : DateTime::MinValue();
    return parsed.has_value();
}

ImageProgressPtr ProgressManager::FreshRecord(std::string_view key) const {
    auto record = std::make_shared<ImageProgressData>(std::string(key));
    record->DateChange = ticks::LocalNow(); // the records' own clock, as UpdateProgress uses
    return record;
}

// Loading can also correct the lists, when the files no longer match what the last UpdateLibrary
// saw.
ImageProgressPtr ProgressManager::GetImageProgressData(std::string_view key) {
    LibraryProgressData& data = *progressData_;
    std::string name(key);
    // The same object is returned each time, so changes made by one holder are seen by all and by
    // the next save.
    if (auto cached = data.ImageProgressDatas.find(name); cached != data.ImageProgressDatas.end()) return cached->second;
    ImageInfoPtr info = data.Find(key);
    if (!info) return nullptr;

    ImageProgressPtr record;
    if (writes_->Pending(name)) Flush(); // its files are about to change: read what the save leaves
    // A record file the lists did not show (it came after the listing) is still the picture's.
    const bool recordThere = progress::StartedRecordStays(key);
    // Being listed as finished outweighs a leftover record file: when a save wrote the marker but
    // could not remove the .sfs file, the picture still counts as finished.
    if (data.IsInProgress(info) || (recordThere && !data.IsFinished(info))) {
        Result<ImageProgressData> read = progress::ReadStarted(key);
        if (read) {
            record = std::make_shared<ImageProgressData>(std::move(read).Value());
            // The file's name decides the status, whatever flags the record carried in its bytes.
            record->SetStatus(true, false);
            data.ImageInfosInProgressList.Add(info);
        } else {
            record = FreshRecord(key);
            // What could be neither read nor moved aside stays at its name.
            if (progress::StartedRecordStays(key)) {
                // Still the player's work in progress, only not readable now: it stays listed.
                keptRecords_.insert(name);
            } else if (!data.UserCreatedImageInfosList.Contains(info)) {
                // The bad file is out of the way or was never there, so the picture counts as new
                // again. An own picture stays listed, as it does in UpdateImageProgressAndSave,
                // even without a started record.
                data.ImageInfosInProgressList.Remove(info);
            }
        }
    } else if (data.IsFinished(info)) {
        // The marker may have gone since the lists were built; the picture then starts over and
        // leaves the finished list.
        if (progress::HasFinishedMarker(key)) {
            record = std::make_shared<ImageProgressData>(name);
            record->SetStatus(false, true);
        } else {
            record = FreshRecord(key);
            data.ImageInfosFinishedList.Remove(info);
        }
    } else {
        record = FreshRecord(key);
    }
    // Fresh records are cached as well: the game changes this object, and
    // UpdateImageProgressAndSave must find the same one.
    data.ImageProgressDatas[name] = record;
    return record;
}

std::vector<std::string> ProgressManager::GetNewImagesList() const {
    std::vector<std::string> keys;
    for (const ImageInfoPtr& info : progressData_->ImageInfosList) {
        if (info->NewImage && progressData_->IsNotStarted(info)) keys.push_back(info->Key);
    }
    return keys;
}

// Maps the caller's object to the one held in the lists by its key; gives null for null and for an
// unknown picture.
ImageInfoPtr ProgressManager::Stored(const ImageInfoPtr& imageInfo) const {
    return imageInfo ? progressData_->Find(imageInfo->Key) : nullptr;
}

// An unknown picture gets false here as well as from IsStarted and IsFinished, so a false answer
// does not mean that it was started.
bool ProgressManager::IsNotStarted(const ImageInfoPtr& imageInfo) const {
    ImageInfoPtr stored = Stored(imageInfo);
    return stored && progressData_->IsNotStarted(stored);
}

bool ProgressManager::IsStarted(const ImageInfoPtr& imageInfo) const {
    ImageInfoPtr stored = Stored(imageInfo);
    return stored && progressData_->IsInProgress(stored);
}

bool ProgressManager::IsFinished(const ImageInfoPtr& imageInfo) const {
    ImageInfoPtr stored = Stored(imageInfo);
    return stored && progressData_->IsFinished(stored);
}

// Takes the snapshot on the calling thread and queues it under the picture's key. For a key in
// keptRecords_ nothing is written or removed, which also holds for RemoveProgressFiles and
// DeleteImageProgress.
void ProgressManager::Save(const ImageProgressData& record) {
    if (auto kept = keptRecords_.find(record.Key); kept != keptRecords_.end()) {
        // Said when the file was found; the file stays as it is.
        return;
    }
    std::optional<progress::LiveUpdate> update = progress::TakeLive(record);
    if (!update) return;
    // Copied out beforehand, because the lambda takes the whole update by move and the order in
    // which arguments are evaluated is not fixed.
    std::string slot = update->Key;
    writes_->Submit(std::move(slot), [update = std::move(*update)] { return progress::ApplyLive(update).Ok(); });
}

void ProgressManager::UpdateProgressInFile(const ImageInfoPtr& stored) {
    if (ImageProgressPtr record = GetImageProgressData(stored->Key)) Save(*record);
}

void ProgressManager::RemoveProgressFiles(std::string_view key) {
    // A blank record is neither started nor finished, so ApplyLive removes both files. Going
    // through the queue under the same key keeps an older save from bringing them back.
    Save(ImageProgressData(std::string(key)));
}

void ProgressManager::UpdateImageProgressAndSave(const ImageInfoPtr& imageInfo) {
    ImageInfoPtr stored = Stored(imageInfo);
    if (!stored) return;
    Log::Debug("[custom] UpdateImageProgressAndSave");
    LibraryProgressData& data = *progressData_;
    // Loaded before the lists change, since a first load uses them to decide which file to read.
    // It cannot be null here, because the key belongs to a known picture.
    ImageProgressPtr record = GetImageProgressData(stored->Key);
    if (record->Finished) {
        // Being finished wins over being started, the same order that TakeLive uses, so lists and
        // files agree.
        data.ImageInfosFinishedList.Add(stored);
        data.ImageInfosInProgressList.Remove(stored);
    } else if (record->Started || data.UserCreatedImageInfosList.Contains(stored)) {
        data.ImageInfosFinishedList.Remove(stored);
        data.ImageInfosInProgressList.Add(stored);
    } else {
        data.ImageInfosFinishedList.Remove(stored);
        data.ImageInfosInProgressList.Remove(stored);
    }
    UpdateProgressInFile(stored);
    // Raised last, so listeners see the new lists; the file itself may still be waiting in the
    // queue.
    OnModified();
}

void ProgressManager::DeleteImageProgress(const ImageInfoPtr& imageInfo) {
    ImageInfoPtr stored = Stored(imageInfo);
    if (!stored) return;
    LibraryProgressData& data = *progressData_;
    auto record = std::make_shared<ImageProgressData>(stored->Key);
    record->SetWasFinished(true);
    // Has to be in the cache before UpdateProgressInFile, which fetches the record by key and
    // would otherwise save the old progress again. Holders of the earlier pointer keep the old
    // object and must ask for the record anew.
    data.ImageProgressDatas[stored->Key] = record;
    data.ImageInfosFinishedList.Remove(stored);
    data.ImageInfosInProgressList.Remove(stored);
    UpdateProgressInFile(stored);
    OnModified();
}

} // namespace pg
