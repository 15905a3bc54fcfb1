/*
 * Turns a picture's record into the file, or the absence of files, that stands for its state, and
 * reads a started record back. A save in play goes through TakeLive, which fixes the bytes and
 * paths, and then ApplyLive, which needs nothing but that update; WriteLive joins the two.
 * WriteConverted is the separate route for records of the old store. ReadStarted hands whatever
 * stands at the name and is not the wanted record to MoveAside before it reports an error. Names
 * stay relative to the private folder until PathOf makes full paths of them.
 */
#include "data/progress/ProgressFiles.h"

#include "data/storage/LoadingBinary.h"
#include "data/storage/StoragePaths.h"
#include "base/Log.h"

#include <filesystem>

namespace pg::progress {
namespace {

// Remove that treats a file that was not there as done.
bool RemoveIfThere(const std::optional<std::string>& file) {
    // A name that could not be formed counts as a failure; otherwise the answer is whether the
    // file is gone, whatever the removal itself reported.
    if (!file) return false;
    LoadingBinary::Remove(*file);
    return !LoadingBinary::Exists(*file);
}

Result<void> WriteRecord(const std::string& file, const ImageProgressData& record) {
    return LoadingBinary::SaveBinary(file, [&record](binary::Writer& writer) { record.Write(writer); });
}

} // namespace

// After an error the file must be taken as still standing at its name, so callers may not write
// there.
Result<void> MoveAside(const std::string& file, const std::string& what) {
    auto from = LoadingBinary::PathOf(file);
    auto folder = LoadingBinary::PathOf(DamagedFolder);
    if (!from || !folder) return Error("unsafe file name " + file);
    auto moved = files::MoveAsideNumbered(*from, *folder);
    if (!moved) {
        Log::Error("[ProgressManager] " + file + " " + what + " and cannot be moved aside (" + moved.Message() +
                   "); it is left as it is and the picture's progress is not saved in this run");
        return Error(moved.Err());
    }
    Log::Warning("[ProgressManager] " + file + " " + what + "; moved to " + std::string(DamagedFolder) + "/" +
                 moved->filename().string() + " and the picture starts afresh");
    return {};
}

std::optional<std::string> StartedFile(std::string_view key) {
    return storage::FormatKeyFileName("Progress/{0}.sfs", key);
}

std::optional<std::string> FinishedFile(std::string_view key) {
    return storage::FormatKeyFileName("Progress/{0}.cfs", key);
}

Result<void> WriteConverted(const ImageProgressData& record) {
    auto started = StartedFile(record.Key);
    auto finished = FinishedFile(record.Key);
    if (!started || !finished) return Error("unsafe picture key " + record.Key);
    if (record.Started && record.Finished) {
        // A failed marker write leaves the function here, so the started record is removed only
        // once the marker exists, and a retry still finds it.
        PG_TRY_VOID(LoadingBinary::SaveEmpty(*finished));
        RemoveIfThere(started);
        return {};
    }
    if (record.Started) {
        RemoveIfThere(finished);
        return WriteRecord(*started, record);
    }
    RemoveIfThere(started);
    RemoveIfThere(finished);
    return {};
}

Result<void> WriteLive(const ImageProgressData& record) {
    std::optional<LiveUpdate> update = TakeLive(record);
    if (!update) return Error("the record of " + record.Key + " cannot be written out");
    return ApplyLive(*update);
}

std::optional<LiveUpdate> TakeLive(const ImageProgressData& record) {
    LiveUpdate update;
    update.Key = record.Key;
    auto started = StartedFile(record.Key);
    auto finished = FinishedFile(record.Key);
    if (!started || !finished) return std::nullopt;
    auto startedPath = LoadingBinary::PathOf(*started);
    auto finishedPath = LoadingBinary::PathOf(*finished);
    if (!startedPath || !finishedPath) return std::nullopt;
    update.StartedName = std::move(*started);
    update.FinishedName = std::move(*finished);
    update.StartedPath = std::move(*startedPath);
    update.FinishedPath = std::move(*finishedPath);
    // Finished is tested first and on its own, because a record rebuilt from its marker has the
    // status finished but not started.
    if (record.Finished) {
        update.State = LiveUpdate::Kind::Finished;
    } else if (record.Started) {
        update.State = LiveUpdate::Kind::Started;
        // The bytes are made now, so changes the game makes to the record later cannot reach a
        // write that is still queued. If Write throws, there is no update and no file is touched.
        binary::Writer writer;
        try {
            record.Write(writer);
        } catch (const std::exception& e) {
            LoadingBinary::LogFailure("save", update.StartedName, e.what());
            return std::nullopt;
        }
        update.Record = writer.Take();
    }
    return update;
}

namespace {

bool Put(const std::filesystem::path& path, std::string_view name, const files::Bytes& bytes) {
    auto written = files::WriteAtomic(path, bytes);
    if (!written.Ok()) LoadingBinary::LogFailure("save", name, written.Message());
    return written.Ok();
}

// Remove that treats a file that was not there as done.
bool Clear(const std::filesystem::path& path, std::string_view name) {
    // A failed removal is logged, but the result depends on whether a regular file is still at the
    // path.
    auto removed = files::Remove(path);
    if (!removed.Ok()) LoadingBinary::LogFailure("remove", name, removed.Message());
    return !files::IsRegularFile(path);
}

} // namespace

Result<void> ApplyLive(const LiveUpdate& update) {
    const Error notAsTheyShouldBe("the progress files of " + update.Key + " are not as they should be");
    switch (update.State) {
    case LiveUpdate::Kind::Finished:
        // The record goes only once the marker is there, so a failed write loses nothing.
        if (Put(update.FinishedPath, update.FinishedName, {}) && Clear(update.StartedPath, update.StartedName)) return {};
        return notAsTheyShouldBe;
    case LiveUpdate::Kind::Started: {
        // The result is kept in a variable so that Put runs even when the old marker cannot be
        // removed: the progress is written first and the error reported afterwards. Testing the
        // removal first in the condition would skip the write.
        bool cleared = Clear(update.FinishedPath, update.FinishedName);
        if (Put(update.StartedPath, update.StartedName, update.Record) && cleared) return {};
        return notAsTheyShouldBe;
    }
    case LiveUpdate::Kind::None:
        break;
    }
    // Both removals are tried here too, even when the first one fails.
    bool cleared = Clear(update.FinishedPath, update.FinishedName);
    if (Clear(update.StartedPath, update.StartedName) && cleared) return {};
    return notAsTheyShouldBe;
}

Result<ImageProgressData> ReadStarted(std::string_view key) {
    auto file = StartedFile(key);
    auto path = file ? LoadingBinary::PathOf(*file) : std::nullopt;
    if (!path) return Error("no record name for the key");
    files::FileRead read = files::ReadFile(*path);
    std::string what;
    switch (read.State) {
    // A missing file is the ordinary case, so nothing is moved or logged.
    case files::FileRead::Status::Missing:
        return Error("no record");
    case files::FileRead::Status::NotRegular:
        what = "is " + files::DescribeNonRegular(*path) + ", not a record";
        break;
    case files::FileRead::Status::Unreadable:
        what = "cannot be read (" + read.Message + ")";
        break;
    // For the key "cat", a well-formed record in Progress/cat.sfs whose own Key is "dog" fails the
    // comparison, is moved aside like damaged bytes, and gives an error.
    case files::FileRead::Status::Read: {
        auto record = ImageProgressData::FromBytes(read.Data);
        if (record && record->Key == key) return record;
        // A record of another picture must never be saved under either name.
        what = record ? "holds the record of another picture" : "is damaged (" + record.Message() + ")";
        break;
    }
    }
    if (!MoveAside(*file, what).Ok()) return Error("the record " + what + " and stays where it is");
    return Error("the record " + what);
}

bool StartedRecordStays(std::string_view key) {
    auto file = StartedFile(key);
    auto path = file ? LoadingBinary::PathOf(*file) : std::nullopt;
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts; passing
    // the error code keeps a file system error from throwing.
    return path && std::filesystem::exists(std::filesystem::symlink_status(*path, ec));
}

// Only the marker's existence counts; its contents are not read.
bool HasFinishedMarker(std::string_view key) {
    auto file = FinishedFile(key);
    return file && LoadingBinary::Exists(*file);
}

} // namespace pg::progress
