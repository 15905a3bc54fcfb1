#pragma once
// The files of the progress store in "Progress" under the private folder: "k.sfs" holds the
// record of a started, unfinished picture k; an empty "k.cfs" marks a finished one. At most one of
// the two exists after a save. Every write replaces its file atomically (LoadingBinary), so a
// crash or a full disk leaves the previous file whole. A key that is not a safe file name is
// refused with a log line and never touches the disk.
#include "base/Result.h"
#include "model/ImageProgressData.h"
#include "platform/Files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pg::progress {

inline constexpr std::string_view Folder = "Progress";
// Where unreadable record files are moved so that no later save or delete destroys them.
inline constexpr std::string_view DamagedFolder = "Progress/Damaged";

// "Progress/k.sfs" and "Progress/k.cfs"; none (logged) for an unsafe key.
std::optional<std::string> StartedFile(std::string_view key);
std::optional<std::string> FinishedFile(std::string_view key);

// The file update when converting the old store: finished (and started) -> empty k.cfs, started
// -> k.sfs, neither -> no file. Succeeds when the file that should exist was written (or, for
// neither, at once).
Result<void> WriteConverted(const ImageProgressData& record);
// The file update after play: finished -> empty k.cfs; started -> k.sfs; else no file. Succeeds
// when the files are as they should be.
Result<void> WriteLive(const ImageProgressData& record);

// The same update in two halves, so that the disk work can run on another thread: TakeLive reads
// the record (its bytes, the files it touches) where the record lives; ApplyLive does the file work
// anywhere, later, from the update alone. None for an unsafe key (logged) or a record that cannot
// be written out.
struct LiveUpdate {
    enum class Kind { Started, Finished, None };
    std::string Key;
    Kind State = Kind::None;
    files::Bytes Record; // the k.sfs bytes, for Started
    std::string StartedName, FinishedName;             // under the private folder, for the log
    std::filesystem::path StartedPath, FinishedPath;   // full paths
};
std::optional<LiveUpdate> TakeLive(const ImageProgressData& record);
Result<void> ApplyLive(const LiveUpdate& update);

// Reads k.sfs with the one record reader (ImageProgressData::FromBytes) and checks that the record
// is k's; an error says why there is none: no file at the name, bytes that are not a record of
// this picture (cut, noise, another picture's key), or something that could not be read (no
// permission, an input/output error, a folder). Whatever stands at the name and is not k's record
// is moved to DamagedFolder (numbered beside earlier copies, never over them) with one log line,
// so the picture can start afresh without destroying it; when it cannot be moved, it stays where
// it is (StartedRecordStays), and must never be written over.
Result<ImageProgressData> ReadStarted(std::string_view key);
// Whether something stands at k.sfs (a file, a folder, a dangling link).
bool StartedRecordStays(std::string_view key);
// Moves what stands at `file` (under the private folder) into DamagedFolder, numbered, with one log
// line built from `what` (what is wrong with it); an error (also logged) when it cannot be moved.
Result<void> MoveAside(const std::string& file, const std::string& what);
bool HasFinishedMarker(std::string_view key);

} // namespace pg::progress
