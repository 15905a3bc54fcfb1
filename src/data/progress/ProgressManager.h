#pragma once
// The application-wide progress store: which pictures are started or finished, their records
// (read lazily from "Progress", one picture at a time, the first time they are asked for) and the
// lists the menu screens show. Created once at start-up; converts the old single-file store
// ("Saves/progress1.bin") the first time. Main thread only. Records are read synchronously; a save
// takes the record's bytes on the main thread and leaves the durable write to a background writer
// (one at a time, in order; a newer save of a picture replaces its older one that has not begun).
// Anything that reads the folder waits for the writes first. Every change the screens must notice
// raises OnModified.
#include "data/library/LibraryManager.h"
#include "data/progress/LibraryProgressData.h"
#include "data/progress/ProgressSettings.h"
#include "data/serialization/LegacyProgress.h"
#include "engine/Event.h"
#include "engine/time/Task.h"
#include "platform/WriteQueue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

class ProgressManager final : public ILibraryProgressStore {
public:
    static constexpr std::string_view ProgressPath = "Saves";
    static constexpr std::string_view ProgressFile = "progress1.bin";
    // Written beside the old store when it was converted but could not be deleted, so a later
    // start does not convert it again over newer per-picture progress.
    static constexpr std::string_view ConvertedMarker = "progress1.bin.converted";
    // What the old store is renamed to when some of its records could not be converted, so that
    // they are not lost and the next start does not convert it again.
    static constexpr std::string_view SkippedRecordsFile = "progress1.bin.skipped-records";

    // One record of the old store as the conversion found it (the record itself is not kept).
    struct ConvertedRecord {
        std::string Key;
        bool Started = false;
        bool Finished = false;
        int Width = 0;  // of the grid; 0 × 0 without one
        int Height = 0;
        std::int64_t Filled = 0;
        bool Skipped = false; // its key cannot name a file, so it was not converted
    };
    // What the conversion of the old store did (for the log and the support tool).
    struct Conversion {
        bool Found = false;     // the old file was there
        bool Read = false;      // and could be read as a store
        bool Complete = false;  // every record written and the old file deleted (or kept aside)
        int Skipped = 0;        // records whose key cannot name a file
        std::filesystem::path KeptAs; // where the old store went when records were skipped
        int Attempts = 0;
        int Failures = 0;       // failed writes of the last attempt
        std::vector<ConvertedRecord> Records;
    };

    // Creates the instance: makes "Progress", reads the old store and, when there is one, converts
    // it (retrying every 100 ms while writes fail, until they succeed or the application shuts
    // down). Start-up awaits it before creating the library manager.
    static Task<ProgressManager*> CreateProgressManager(ProgressSettings settings = {});
    static ProgressManager* Instance() { return instance_.get(); }
    // Drops the instance (tests, tools).
    static void DestroyInstance() { instance_.reset(); }

    bool Ready() const override { return progressData_ != nullptr; }
    const Conversion& LastConversion() const { return conversion_; }

    void UpdateLibrary(const ImageList& images, const ImageList* userCreatedImages) override;
    void ReorderLibrary() override;
    void RemoveUserCreatedInfoFromLibrary(const ImageInfoPtr& imageInfo) override;

    ImageInfoPtr GetImageInfo(std::string_view key) const;
    // True when the key names a known daily picture whose date parses (date set to it); false
    // otherwise, with date at now, or at the smallest date when the date did not parse.
    bool GetDailyDate(std::string_view imageKey, DateTime& date) const;
    // The record, loaded on first use and cached for the run (the game changes it in place); null
    // for a key that is not a known picture.
    ImageProgressPtr GetImageProgressData(std::string_view key);

    const ImageInfoList& GetAllImages() const { return progressData_->ImageInfosList; }
    const ImageInfoList& GetInProgressImages() const { return progressData_->ImageInfosInProgressList; }
    const ImageInfoList& GetFinishedImages() const { return progressData_->ImageInfosFinishedList; }
    const ImageInfoList& GetUserCreatedImageInfosList() const { return progressData_->UserCreatedImageInfosList; }
    std::vector<std::string> GetNewImagesList() const;
    const KeyList& GetPreOrderList() { return progressData_->GetPreOrderList(settings_.Preorder); }
    std::vector<ImageInfoPtr> GetNextImages(int count) { return progressData_->GetNextImages(count, settings_.Preorder); }
    DailyLibrary& GetDailyLibrary() { return progressData_->Daily; }
    const LibraryProgressData& Data() const { return *progressData_; }

    bool IsNotStarted(const ImageInfoPtr& imageInfo) const;
    bool IsStarted(const ImageInfoPtr& imageInfo) const;
    bool IsFinished(const ImageInfoPtr& imageInfo) const;

    // After a save point of the game: files the picture by its record and writes its file.
    void UpdateImageProgressAndSave(const ImageInfoPtr& imageInfo);
    // The player restarts the picture: a blank record (WasFinished set) and no files.
    void DeleteImageProgress(const ImageInfoPtr& imageInfo);
    // Removes the picture's files (an own picture the player deleted), after its pending saves.
    void RemoveProgressFiles(std::string_view key);

    // Waits until every save handed to the background writer is on disk (or failed).
    void Flush();
    // Going to the background: whatever was saved must be on disk before the process may go.
    void OnApplicationPause(bool paused);
    std::size_t PendingWrites() const { return writes_->Pending(); }
    files::WriteQueue::Counts WriteTotals() const { return writes_->Totals(); }

    Event<> OnModified;

    ProgressManager(const ProgressManager&) = delete;
    ProgressManager& operator=(const ProgressManager&) = delete;
    ~ProgressManager();

private:
    explicit ProgressManager(ProgressSettings settings);

    Task<> ConvertOldStore(legacy::ProgressStore store);
    int WriteConvertedRecords(const legacy::ProgressStore& store);
    void UpdateProgressInFile(const ImageInfoPtr& stored);
    void Save(const ImageProgressData& record);
    ImageProgressPtr FreshRecord(std::string_view key) const;
    ImageInfoPtr Stored(const ImageInfoPtr& imageInfo) const;
    DateTime Now() const;
    // The names in "Progress"; none (said once) when the folder cannot be listed.
    std::optional<std::vector<std::string>> ListProgressFiles();
    // The progress files of every known picture, asked for by name.
    std::vector<std::string> ProbeProgressFiles() const;

    // Keys whose record file could be neither read nor moved aside: no save may replace it.
    std::set<std::string> keptRecords_;
    // Names in "Progress" already reported as not being files, so each is said once a run.
    std::set<std::string> reportedEntries_;
    bool listingReported_ = false;

    static std::unique_ptr<ProgressManager> instance_;

    ProgressSettings settings_;
    std::unique_ptr<LibraryProgressData> progressData_;
    Conversion conversion_;
    // Last member: it is destroyed first, so its destructor's flush runs while the rest is whole.
    std::unique_ptr<files::WriteQueue> writes_ = std::make_unique<files::WriteQueue>();
};

} // namespace pg
