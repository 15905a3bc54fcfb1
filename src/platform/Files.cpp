#include "platform/Files.h"

#include "engine/Log.h"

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
    int err = errno;
    std::string text = std::string(what) + " " + path.string() + ": " + std::strerror(err);
    if (IsStorageFullError(err)) NoteStorageFull();
    return text;
}

Result<void> WriteFully(int fd, const std::uint8_t* data, std::size_t size, const fs::path& path) {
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
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char buf[32];
    std::snprintf(buf, sizeof buf, ".tmp%016llx", static_cast<unsigned long long>(rng()));
    return buf;
}

} // namespace

Result<Bytes> ReadAll(const fs::path& path, std::uint64_t maxBytes) {
    // Opened without blocking so that a named pipe or a device cannot stall the open; the checks
    // below refuse anything that is not a regular file before a byte is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Error(ErrnoText("cannot open", path));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error("not a regular file: " + path.string());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Error("file too large: " + path.string());
    }
    Bytes data(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return Error(ErrnoText("cannot read", path));
        }
        if (n == 0) break; // shrank while reading
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    ::close(fd);
    return data;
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
    if (storageFullSaid.exchange(true)) return;
    Log::Error("storage is full: new progress, settings and downloads cannot be saved until there is room; "
               "what was saved before is kept");
}

Result<void> MakeDirs(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        if (ec.category() == std::generic_category() || ec.category() == std::system_category())
            if (IsStorageFullError(ec.value())) NoteStorageFull();
        return Error("cannot create folder " + path.string() + ": " + ec.message());
    }
    return {};
}

namespace {

// Temp file + rename; `durable` flushes the file before the rename and the folder after it.
Result<void> WriteReplacing(const fs::path& path, std::span<const std::uint8_t> data, bool durable) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    PG_TRY_VOID(MakeDirs(folder));
    fs::path temp = path;
    temp += TempSuffix();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Error(ErrnoText("cannot create", temp));
    auto written = WriteFully(fd, data.data(), data.size(), temp);
    if (durable && written.Ok() && ::fsync(fd) != 0) written = Error(ErrnoText("cannot flush", temp));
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

Result<void> FlushFileSystem(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error(ErrnoText("cannot open", folder));
    const int flushed = ::syncfs(fd);
    Result<void> result = flushed == 0 ? Result<void>() : Result<void>(Error(ErrnoText("cannot flush", folder)));
    ::close(fd);
    return result;
}

Result<void> WriteAtomic(const fs::path& path, std::string_view text) {
    return WriteAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<void> AppendLine(const fs::path& path, std::string_view line) {
    if (!path.parent_path().empty()) PG_TRY_VOID(MakeDirs(path.parent_path()));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Error(ErrnoText("cannot open", path));
    std::string buffer(line);
    buffer.push_back('\n');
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
    fs::remove(path, ec);
    if (ec) return Error("cannot remove " + path.string() + ": " + ec.message());
    return {};
}

std::vector<std::string> ListFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    return names;
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

} // namespace pg::files
