/*
 * Holds a folder for one process through flock on a lock file inside it. The lock lives as long as
 * the open descriptor in fd_: Acquire stores it only once the lock is taken, a move hands it over,
 * and Release or the destructor closes it.
 */
#include "platform/FolderLock.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pg::files {

FolderLock::~FolderLock() { Release(); }

// The source is left at -1, so its destructor does not close the descriptor that now belongs here.
FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FolderLock::Release() {
    if (fd_ >= 0) ::close(fd_); // closing lets go of the lock
    fd_ = -1;
}

FolderLock::Outcome FolderLock::Acquire(const std::filesystem::path& folder) {
    // Must come first: flock belongs to one opening of the file, so a second open in this same
    // process would be refused by a lock still held here.
    Release();
    Outcome outcome;
    if (auto made = MakeDirs(folder); !made) {
        outcome.Message = made.Message();
        return outcome;
    }
    const std::filesystem::path file = folder / FileName;
    // Without blocking and checked to be a plain file: a named pipe at the name must not hang us.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        outcome.Message = "cannot open " + file.string() + ": " + std::strerror(errno);
        return outcome;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        outcome.Message = file.string() + " is not a regular file";
        return outcome;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            outcome.InUse = true;
            // The last byte stays 0, so strtol gets an ended string; "4242\n" gives 4242, and an
            // empty file leaves Holder at 0.
            char text[32] = {};
            ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            if (n > 0) outcome.Holder = std::strtol(text, nullptr, 10);
            outcome.Message = "another program is using " + folder.string();
        } else {
            outcome.Message = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return outcome;
    }
    // Our process id, for the message a second copy gives; a failure here changes nothing.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Changed only once the lock is won; otherwise a refused copy would wipe out the holder's id.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
    outcome.Held = true;
    return outcome;
}

} // namespace pg::files
