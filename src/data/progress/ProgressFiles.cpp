/*
 * Turns a picture's started and finished flags into the presence or absence of two files named
 * after its key, and reads that state back. A save after play passes through TakeLive, which makes
 * a self-contained update from the record, and ApplyLive, which works from that update alone;
 * WriteLive runs the two in a row. Records of the old store take a separate path, WriteConverted.
 * ReadStarted sorts a failed read by its cause, because damaged bytes are moved aside while a file
 * that could not be read stays.
 */
#include "data/progress/ProgressFiles.h"

#include "data/storage/LoadingBinary.h"
#include "data/storage/StoragePaths.h"
#include "engine/Log.h"

#include <filesystem>

namespace pg::progress {
namespace {

// Remove that treats a file that was not there as done.
bool RemoveIfThere(const std::optional<std::string>& file) {
    if (!file) return false;
    LoadingBinary::Remove(*file);
    return !LoadingBinary::Exists(*file);
}

bool WriteRecord(const std::string& file, const ImageProgressData& record) {
    return LoadingBinary::SaveBinary(file, [&record](binary::Writer& writer) { record.Write(writer); });
}

// The file keeps its name, so "Progress/cat.sfs" becomes "Progress/Damaged/cat.sfs". A failed
// rename is logged and not reported back; ReadStarted gives the outcome Damaged either way.
void MoveAside(std::string_view key, const std::string& file) {
    auto from = LoadingBinary::PathOf(file);
    auto folder = LoadingBinary::PathOf(DamagedFolder);
    if (!from || !folder) return;
    LoadingBinary::CreateDirectory(DamagedFolder);
    std::error_code ec;
    std::filesystem::rename(*from, *folder / from->filename(), ec);
    if (ec) {
        Log::Warning("[ProgressManager] unreadable record of " + std::string(key) + " stays in place: " + ec.message());
    } else {
        Log::Warning("[ProgressManager] unreadable record of " + std::string(key) + " moved to " + std::string(DamagedFolder));
    }
}

} // namespace

std::optional<std::string> StartedFile(std::string_view key) {
    return storage::FormatKeyFileName("Progress/{0}.sfs", key);
}

std::optional<std::string> FinishedFile(std::string_view key) {
    return storage::FormatKeyFileName("Progress/{0}.cfs", key);
}

// Finished counts here only together with Started: a record with Finished alone falls through to
// the last case and ends with no file. TakeLive differs, as there Finished is enough by itself.
bool WriteConverted(const ImageProgressData& record) {
    auto started = StartedFile(record.Key);
    auto finished = FinishedFile(record.Key);
    if (!started || !finished) return false;
    if (record.Started && record.Finished) {
        // The marker comes before the removal, so a failed write returns with the started record
        // still on disk.
        if (!LoadingBinary::SaveEmpty(*finished)) return false;
        RemoveIfThere(started);
        return true;
    }
    if (record.Started) {
        RemoveIfThere(finished);
        return WriteRecord(*started, record);
    }
    RemoveIfThere(started);
    RemoveIfThere(finished);
    return true;
}

bool WriteLive(const ImageProgressData& record) {
    std::optional<LiveUpdate> update = TakeLive(record);
    return update && ApplyLive(*update);
}

// Copies out whatever the disk work needs: names, full paths and, for a started picture, the
// serialized bytes. Once it returns, the record may change or go away without affecting the
// update.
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
    // Finished is tested first, so a record with both flags set counts as finished and its content
    // is not serialized.
    if (record.Finished) {
        update.State = LiveUpdate::Kind::Finished;
    } else if (record.Started) {
        update.State = LiveUpdate::Kind::Started;
        binary::Writer writer;
        // An exception from the serializer ends here, before any file is touched, so the picture's
        // previous files stay as they were.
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
    auto removed = files::Remove(path);
    if (!removed.Ok()) LoadingBinary::LogFailure("remove", name, removed.Message());
    return !files::IsRegularFile(path);
}

} // namespace

bool ApplyLive(const LiveUpdate& update) {
    switch (update.State) {
    case LiveUpdate::Kind::Finished:
        // The record goes only once the marker is there, so a failed write loses nothing.
        return Put(update.FinishedPath, update.FinishedName, {}) && Clear(update.StartedPath, update.StartedName);
    case LiveUpdate::Kind::Started: {
        // The record is written even when the old marker could not be removed, but the result is
        // true only if both steps worked.
        bool cleared = Clear(update.FinishedPath, update.FinishedName);
        return Put(update.StartedPath, update.StartedName, update.Record) && cleared;
    }
    case LiveUpdate::Kind::None:
        break;
    }
    // The first result is kept in a variable and the second Clear stands left of the &&, so both
    // removals run even when the first one fails.
    bool cleared = Clear(update.FinishedPath, update.FinishedName);
    return Clear(update.StartedPath, update.StartedName) && cleared;
}

ReadResult ReadStarted(std::string_view key) {
    ReadResult result;
    auto file = StartedFile(key);
    if (!file || !LoadingBinary::Exists(*file)) return result;
    bool decodeFailed = false;
    bool loaded = LoadingBinary::LoadBinary(*file, [&](binary::Reader& reader) -> Result<void> {
        auto record = ImageProgressData::Read(reader);
        if (!record) {
            decodeFailed = true;
            return record.Err();
        }
        result.Record = std::move(record).Value();
        return {};
    });
    if (loaded && result.Record) {
        result.Outcome = ReadOutcome::Read;
        return result;
    }
    // The callback may have stored a record although the load as a whole failed, for instance with
    // bytes left over behind it. Such a record must not reach the caller.
    result.Record.reset();
    if (decodeFailed || LoadingBinary::ReadExisting(*file)) {
        // The bytes were there and are not a record (or trail off): keep them for a look.
        result.Outcome = ReadOutcome::Damaged;
        MoveAside(key, *file);
    } else {
        result.Outcome = ReadOutcome::Unreadable;
    }
    return result;
}

bool HasFinishedMarker(std::string_view key) {
    auto file = FinishedFile(key);
    return file && LoadingBinary::Exists(*file);
}

} // namespace pg::progress
