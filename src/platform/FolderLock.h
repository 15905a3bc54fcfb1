#pragma once
// One program at a time on a private folder. Two copies of the game (or the game and a tool that
// writes the folder) would each keep their own picture of the player's progress and the last to
// save would win, so whoever writes the folder first takes an exclusive lock on the file
// "pixelgem.lock" in it and holds it until the process ends (the system lets go of it even when the
// process is killed). The lock file holds the process id of its holder, for the message.
//
//   files::FolderLock lock;
//   if (lock.Acquire(folder).InUse) { ... "already running" ...; return 1; }
#include <filesystem>
#include <string>

namespace pg::files {

class FolderLock {
public:
    static constexpr const char* FileName = "pixelgem.lock";

    struct Outcome {
        bool Held = false;  // the lock is ours
        bool InUse = false; // another process holds it
        long Holder = 0;    // its process id, when it wrote one
        std::string Message; // why it is not held (in use, or the folder cannot take the file)
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Makes the folder when missing and takes the lock without waiting.
    Outcome Acquire(const std::filesystem::path& folder);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

} // namespace pg::files
