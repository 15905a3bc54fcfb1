/*
 * Gives each storage test its own temporary root and points the process-wide local and assets
 * paths into it. SetUp remembers the old paths before replacing them, and TearDown puts them back
 * before deleting the root. DiskFullAfter changes the file size limit of the whole process in the
 * same save-and-restore way, so its scope should be kept short.
 */
#pragma once
// A private folder and a shipped-content folder of its own for each storage test.
#include "data/storage/LoadingLocal.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace pg::testing {

// While it lives, no file of this process can grow past `bytes`: writes beyond fail as on a full
// disk (also for root, unlike a read-only folder).
class DiskFullAfter {
public:
    explicit DiskFullAfter(rlim_t bytes) {
        // Ignored before the limit drops: by default this signal ends the process, while ignored
        // it leaves the write to fail with EFBIG.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit moves; a lowered hard limit could not be raised again without
        // privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAfter() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, so a late write cannot meet the default action while the limit
        // is still low.
        std::signal(SIGXFSZ, previousSignal_);
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("pixelgem_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
        // Clears what a killed run with the same process id may have left.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(Private());
        std::filesystem::create_directories(Shipped());
        previousLocal_ = LoadingLocal::LocalPath();
        previousAssets_ = paths::AssetsFolder();
        LoadingLocal::SetLocalPath(Private());
        paths::SetAssetsFolder(Shipped());
    }
    void TearDown() override {
        LoadingLocal::SetLocalPath(previousLocal_);
        paths::SetAssetsFolder(previousAssets_);
        std::error_code ec;
        // Without the owner's rights remove_all could not empty the root; ec keeps a failed
        // cleanup from throwing.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path Private() const { return root_ / "private"; }
    std::filesystem::path Shipped() const { return root_ / "assets"; }

    static void Put(const std::filesystem::path& path, std::string_view text) {
        // A failed ASSERT leaves only Put, so the calling test goes on.
        ASSERT_TRUE(files::WriteAtomic(path, text).Ok()) << path;
    }
    static std::string Get(const std::filesystem::path& path) {
        auto text = files::ReadText(path);
        return text.Ok() ? *text : "<missing>";
    }
    static files::Bytes BytesOf(std::string_view text) { return files::Bytes(text.begin(), text.end()); }

private:
    std::filesystem::path root_;
    std::filesystem::path previousLocal_;
    std::filesystem::path previousAssets_;
};

} // namespace pg::testing
