#pragma once
// Plain file access for the private folder and the shipped assets. Every write goes to a temporary
// file in the same folder, is flushed to disk and renamed over the target, so a crash or a full
// disk never leaves a partial file where a good one was.
#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pg::files {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file. Files larger than maxBytes are refused rather than loaded, and so is anything
// that is not a regular file (a folder, a named pipe, a device), without waiting on it.
Result<Bytes> ReadAll(const std::filesystem::path& path, std::uint64_t maxBytes = 512ull << 20);

// The same read, telling apart why nothing came back: nothing at the name, something that is not a
// regular file (Message says what: "a folder", "a named pipe", ...), or a file that could not be
// opened or read (no permission, an input/output error, too large).
struct FileRead {
    enum class Status { Read, Missing, NotRegular, Unreadable };
    Status State = Status::Missing;
    Bytes Data;
    std::string Message;
};
FileRead ReadFile(const std::filesystem::path& path, std::uint64_t maxBytes = 512ull << 20);
// What stands at a path that is not a regular file, in words ("a folder", "a named pipe", "a
// device", "a socket", "a link to nothing"); empty for a regular file or nothing at all.
std::string DescribeNonRegular(const std::filesystem::path& path);
Result<std::string> ReadText(const std::filesystem::path& path, std::uint64_t maxBytes = 512ull << 20);

// Atomic replace: temp file + fsync + rename (+ fsync of the folder). Creates missing folders.
Result<void> WriteAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> data);
Result<void> WriteAtomic(const std::filesystem::path& path, std::string_view text);
// The same replace without waiting for the disk (temp file + rename): a reader sees the old file
// or the new one, never a part, but a power cut may lose the new one. For copies that can be
// fetched again (downloads); FlushFolder makes such writes durable later, all at once.
Result<void> WriteCache(const std::filesystem::path& path, std::span<const std::uint8_t> data);
// Waits until the files directly in `folder`, and the folder's own entries, are on the disk.
Result<void> FlushFolder(const std::filesystem::path& folder);

// Appends one line (a '\n' is added) and flushes; used for append-only logs such as event files.
// A line that cannot be written whole is taken back, so the file never ends in half a line.
Result<void> AppendLine(const std::filesystem::path& path, std::string_view line);

// A write failed because the storage is full (no space, quota or file size limit): logs, once per
// run, that nothing new can be saved until there is room. The writes here call it themselves;
// other writers (the preference database) call it when they meet a full disk.
void NoteStorageFull();
bool IsStorageFullError(int errnoValue);
// Lets the next NoteStorageFull speak again (tests).
void ForgetStorageFullNotice();

Result<void> MakeDirs(const std::filesystem::path& path);
bool Exists(const std::filesystem::path& path);
// True for a regular file (after following symbolic links); for libraries that open files by name.
bool IsRegularFile(const std::filesystem::path& path);
Result<void> Remove(const std::filesystem::path& path); // missing file is fine

// Names (not paths) of the regular files directly inside a folder; a missing folder is empty.
std::vector<std::string> ListFiles(const std::filesystem::path& folder);

// Every entry directly inside a folder, with whether it is a regular file (after following links).
// A missing folder is empty; a folder that cannot be read is an error (never taken as empty).
struct FolderEntry {
    std::string Name;
    bool Regular = false;
};
Result<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& folder);

// Renames `from` to `to` only when nothing is at `to` (an existing file is never replaced).
Result<void> MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves `from` into `folder` (made when missing) under its own name, or, when that is taken, under
// "STEM.2EXT", "STEM.3EXT", ... ("k.sfs", "k.2.sfs"): earlier copies are never replaced. Returns
// where it went.
Result<std::filesystem::path> MoveAsideNumbered(const std::filesystem::path& from, const std::filesystem::path& folder);

// The temporary files WriteAtomic leaves behind when it is interrupted ("NAME.tmp" and 16 hex
// digits). RemoveLeftoverTemps deletes every such regular file under the folder, at any depth
// (links are not followed), and returns how many went; only safe while no write of ours runs.
bool IsTempFileName(std::string_view name);
std::size_t RemoveLeftoverTemps(const std::filesystem::path& folder);

// True when a name from outside (for example a picture key) can be used as one file name: not
// empty, not "." or "..", no '/', '\\', NUL or control characters, at most 128 bytes.
bool IsSafeFileName(std::string_view name);

} // namespace pg::files
