/*
 * Reads, replaces, appends, lists and moves files through POSIX calls and std::filesystem, and
 * hands failures back as Result values or a FileRead status. Whole-file writes meet in
 * WriteReplacing, which fills a fresh temporary file and renames it over the target. The name
 * ending made by TempSuffix is the pattern RemoveLeftoverTemps later looks for, so the two must
 * change together. Many failed system calls pass through ErrnoText, which must run before another
 * call changes errno and which also raises the storage-full notice, said once until it is reset.
 */
#include "platform/Files.h"

#include "base/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace pg::files {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(const char* what, const fs::path& path) {
    // Copied first, since building the text may itself change errno.
    int err = errno;
    std::string text = std::string(what) + " " + path.string() + ": " + std::strerror(err);
    if (IsStorageFullError(err)) NoteStorageFull();
    return text;
}

Result<void> WriteFully(int fd, const std::uint8_t* data, std::size_t size, const fs::path& path) {
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts at data +
    // 4 with 6 left. An interrupted call took nothing and is simply repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error(ErrnoText("cannot write", path));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

std::string TempSuffix() {
    // Each thread has its own generator, so no lock is needed. The number is padded to 16
    // lowercase hex digits, as IsTempFileName expects; with ".tmp" and the closing NUL that fills
    // 21 of the 32 bytes.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char buf[32];
    std::snprintf(buf, sizeof buf, ".tmp%016llx", static_cast<unsigned long long>(rng()));
    return buf;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

std::string DescribeNonRegular(const fs::path& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as regular. Only when it fails does
    // lstat look at the link itself.
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? std::string() : KindOf(st.st_mode);
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a link to nothing";
    return {};
}

FileRead ReadFile(const fs::path& path, std::uint64_t maxBytes) {
    FileRead result;
    auto fail = [&](FileRead::Status status, std::string message) {
        result.State = status;
        result.Message = std::move(message);
        // Drops bytes already read, so a failed read never hands out part of a file.
        result.Data.clear();
        return std::move(result);
    };
    // Opened without blocking so that a named pipe or a device cannot stall the open; the checks
    // below refuse anything that is not a regular file before a byte is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) {
            // ENOENT also comes from a link whose target is gone, which is reported as NotRegular
            // and not as Missing.
            std::string what = DescribeNonRegular(path);
            if (what.empty()) return fail(FileRead::Status::Missing, "no such file: " + path.string());
            return fail(FileRead::Status::NotRegular, path.string() + " is " + what);
        }
        errno = err;
        return fail(FileRead::Status::Unreadable, ErrnoText("cannot open", path));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The message is built before the close, which could change errno.
        std::string message = ErrnoText("cannot read", path);
        ::close(fd);
        return fail(FileRead::Status::Unreadable, message);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileRead::Status::NotRegular, "not a regular file: " + path.string() + " is " + KindOf(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Checked before the buffer is sized, so an oversized file costs no memory; one of exactly
    // maxBytes is still read.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(FileRead::Status::Unreadable, "file too large: " + path.string());
    }
    // The size at this moment fixes how much is read: bytes appended meanwhile are left out, and
    // if the file shrinks, the buffer is cut to what came.
    result.Data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < result.Data.size()) {
        ssize_t n = ::read(fd, result.Data.data() + got, result.Data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string message = ErrnoText("cannot read", path);
            ::close(fd);
            return fail(FileRead::Status::Unreadable, message);
        }
        if (n == 0) break; // shrank while reading
        got += static_cast<std::size_t>(n);
    }
    result.Data.resize(got);
    ::close(fd);
    result.State = FileRead::Status::Read;
    return result;
}

Result<Bytes> ReadAll(const fs::path& path, std::uint64_t maxBytes) {
    FileRead read = ReadFile(path, maxBytes);
    // The three failure statuses become one error here; a caller that must tell a missing file
    // from an unreadable one needs ReadFile.
    if (read.State != FileRead::Status::Read) return Error(read.Message);
    return std::move(read.Data);
}

Result<std::string> ReadText(const fs::path& path, std::uint64_t maxBytes) {
    PG_TRY(bytes, ReadAll(path, maxBytes));
    return std::string(bytes.begin(), bytes.end());
}

bool IsStorageFullError(int errnoValue) {
    return errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG;
}

namespace {
std::atomic<bool> storageFullSaid{false};
} // namespace

void ForgetStorageFullNotice() { storageFullSaid = false; }

void NoteStorageFull() {
    // exchange sets the flag and returns its former value in one step, so when several threads
    // meet a full disk together only one logs.
    if (storageFullSaid.exchange(true)) return;
    Log::Error("storage is full: new progress, settings and downloads cannot be saved until there is room; "
               "what was saved before is kept");
}

Result<void> MakeDirs(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        // Only in these two categories is the value compared as an errno number.
        if (ec.category() == std::generic_category() || ec.category() == std::system_category())
            if (IsStorageFullError(ec.value())) NoteStorageFull();
        return Error("cannot create folder " + path.string() + ": " + ec.message());
    }
    return {};
}

namespace {

// Temp file + rename; `durable` flushes the file before the rename and the folder after it.
Result<void> WriteReplacing(const fs::path& path, std::span<const std::uint8_t> data, bool durable) {
    // The temporary file must lie in the target's own folder, since rename cannot cross file
    // systems. A bare name such as "a.txt" has an empty parent and uses ".".
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    PG_TRY_VOID(MakeDirs(folder));
    fs::path temp = path;
    temp += TempSuffix();
    // O_EXCL makes a file already standing at the random name an error instead of writing into it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Error(ErrnoText("cannot create", temp));
    auto written = WriteFully(fd, data.data(), data.size(), temp);
    // The data must reach the disk before the rename does; otherwise a power cut could leave the
    // target's name on an empty or partial file.
    if (durable && written.Ok() && ::fsync(fd) != 0) written = Error(ErrnoText("cannot flush", temp));
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier error is already held.
    if (::close(fd) != 0 && written.Ok()) written = Error(ErrnoText("cannot close", temp));
    if (!written.Ok()) {
        ::unlink(temp.c_str());
        return written;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto err = Error(ErrnoText("cannot replace", path));
        ::unlink(temp.c_str());
        return err;
    }
    if (!durable) return {};
    // The rename is a change to the folder, which needs a flush of its own to survive a power cut.
    int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return {};
}

} // namespace

Result<void> WriteAtomic(const fs::path& path, std::span<const std::uint8_t> data) { return WriteReplacing(path, data, true); }

Result<void> WriteCache(const fs::path& path, std::span<const std::uint8_t> data) { return WriteReplacing(path, data, false); }

Result<void> FlushFolder(const fs::path& folder) {
    std::error_code ec;
    Result<void> result;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        // fsync works on the file, not on the descriptor that wrote it, so a read-only open is
        // enough to flush what WriteCache wrote earlier.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue; // gone meanwhile: nothing to flush
        // The first failure is kept for the caller, while the remaining files are still flushed.
        if (::fsync(fd) != 0 && result.Ok()) result = Error(ErrnoText("cannot flush", entry.path()));
        ::close(fd);
    }
    if (ec) return Error("cannot list " + folder.string() + ": " + ec.message());
    const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return result;
}

Result<void> WriteAtomic(const fs::path& path, std::string_view text) {
    return WriteAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<void> AppendLine(const fs::path& path, std::string_view line) {
    if (!path.parent_path().empty()) PG_TRY_VOID(MakeDirs(path.parent_path()));
    // Never waits on a named pipe or writes into a device put at the name: only a regular file
    // takes the line.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        // With O_NONBLOCK, a named pipe that nobody reads fails to open with ENXIO; one that has a
        // reader does open and is turned away by the fstat check below.
        if (errno == ENXIO) return Error("not a regular file: " + path.string() + " is a named pipe");
        return Error(ErrnoText("cannot open", path));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error("not a regular file: " + path.string() + " is " + KindOf(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string buffer(line);
    buffer.push_back('\n');
    // O_APPEND finds the end by itself; this offset is needed only for taking the line back. If
    // the file had 100 bytes and the write fails after 7 more, it is cut to 100 again.
    off_t before = ::lseek(fd, 0, SEEK_END);
    auto written = WriteFully(fd, reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size(), path);
    // Half a line would run into the next one: cut the file back to where this line began.
    if (!written.Ok() && before >= 0 && ::ftruncate(fd, before) != 0)
        Log::Warning(ErrnoText("cannot take back half a line of", path));
    ::close(fd);
    return written;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

Result<void> Remove(const fs::path& path) {
    std::error_code ec;
    // Finding nothing at the path does not set ec, so a missing file counts as success. A folder
    // is removed only when it is empty.
    fs::remove(path, ec);
    if (ec) return Error("cannot remove " + path.string() + ": " + ec.message());
    return {};
}

std::vector<std::string> ListFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the loop, and the names found so far are returned without a sign of it;
    // ListFolder reports such an error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so an entry whose type cannot be read is left out without ending the
        // loop.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    return names;
}

Result<std::vector<FolderEntry>> ListFolder(const fs::path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link passes this test and then gives an
    // error, not an empty list.
    if (!fs::exists(fs::symlink_status(folder, ec))) return entries;
    fs::directory_iterator it(folder, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        entries.push_back({it->path().filename().string(), it->is_regular_file(typeError)});
    }
    if (ec) return Error("cannot list " + folder.string() + ": " + ec.message());
    return entries;
}

Result<void> MoveNoReplace(const fs::path& from, const fs::path& to) {
    // The kernel checks and renames in one step, so a file that appears at `to` at the last moment
    // is not replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return Error(ErrnoText(("cannot move " + from.string() + " to").c_str(), to));
    // A file system without the no-replace rename: look first (only this program uses the folder).
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        // The code the no-replace rename would have given, so both routes report the same message.
        errno = EEXIST;
        return Error(ErrnoText(("cannot move " + from.string() + " to").c_str(), to));
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return Error(ErrnoText(("cannot move " + from.string() + " to").c_str(), to));
    return {};
}

Result<fs::path> MoveAsideNumbered(const fs::path& from, const fs::path& folder) {
    PG_TRY_VOID(MakeDirs(folder));
    const std::string name = from.filename().string();
    // Split at the first dot, so the number goes before the whole extension: "k.tar.gz" becomes
    // "k.2.tar.gz", and "k" without a dot becomes "k.2".
    const auto dot = name.find('.');
    const std::string stem = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        fs::path to = folder / (n == 1 ? name : stem + "." + std::to_string(n) + extension);
        auto moved = MoveNoReplace(from, to);
        if (moved) return to;
        std::error_code ec;
        // If something stands at `to`, the name was taken and the next number is tried. If nothing
        // does, the move failed for another reason, such as a missing source, and more numbers
        // would not help.
        if (!fs::exists(fs::symlink_status(to, ec))) return Error(moved.Message());
    }
    return Error("cannot move " + from.string() + " aside: " + folder.string() + " holds too many copies");
}

bool IsTempFileName(std::string_view name) {
    constexpr std::size_t kHexDigits = 16;
    constexpr std::string_view kMark = ".tmp";
    // At least one character must come before the mark: ".tmp" with 16 digits alone has 20
    // characters and is refused, while "a.tmp0123456789abcdef" has 21 and passes.
    if (name.size() <= kMark.size() + kHexDigits) return false;
    std::string_view tail = name.substr(name.size() - kHexDigits);
    for (char c : tail)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return name.substr(name.size() - kHexDigits - kMark.size(), kMark.size()) == kMark;
}

std::size_t RemoveLeftoverTemps(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file looks through links, so the second test is needed to leave a link with
        // such a name alone.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (!IsTempFileName(it->path().filename().string())) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    // As unsigned char, the bytes of UTF-8 letters stay at 0x80 and above; as negative values they
    // would be refused as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

} // namespace pg::files
