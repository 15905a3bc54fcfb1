#pragma once
// Plain file access for the private folder and the shipped assets. Every write goes to a temporary
// file in the same folder, is flushed to disk and renamed over the target, so a crash or a full
// disk never leaves a partial file where a good one was.
#include "engine/Result.h"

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
Result<std::string> ReadText(const std::filesystem::path& path, std::uint64_t maxBytes = 512ull << 20);

// Atomic replace: temp file + fsync + rename (+ fsync of the folder). Creates missing folders.
Result<void> WriteAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> data);
Result<void> WriteAtomic(const std::filesystem::path& path, std::string_view text);
// The same replace without waiting for the disk (temp file + rename): a reader sees the old file
// or the new one, never a part, but a power cut may lose the new one. For copies that can be
// fetched again (downloads); FlushFileSystem makes such writes durable in one go.
Result<void> WriteCache(const std::filesystem::path& path, std::span<const std::uint8_t> data);
// Waits until everything written to the file system holding `folder` is on the disk.
Result<void> FlushFileSystem(const std::filesystem::path& folder);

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

// True when a name from outside (for example a picture key) can be used as one file name: not
// empty, not "." or "..", no '/', '\\', NUL or control characters, at most 128 bytes.
bool IsSafeFileName(std::string_view name);

} // namespace pg::files
