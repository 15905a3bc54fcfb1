/*
 * Checks the raw-byte side of StorageManager against real folders from the fixture: writes land in
 * the download folder under Private(), while files put under Shipped() form a second tier that
 * writes leave alone. The direct read and write calls are tested first. The task-returning calls
 * come after, and those need RunUntilDone to drive them with a Scheduler and ManualClock before
 * Result() is read. A LogCapture counts from its creation, so where it is declared decides which
 * calls the log checks cover.
 */
#include "data/storage/StorageManager.h"
#include "StorageFixture.h"

#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"

#include <cstdlib>
#include <filesystem>

using namespace pg;
using StorageBinaryFiles = pg::testing::StorageTest;
namespace fs = std::filesystem;

TEST_F(StorageBinaryFiles, ConstructionCreatesTheDownloadFolders) {
    StorageManager storage;
    EXPECT_EQ(storage.DownloadsPath(), Private() / "Downloads");
    // No read or write has been made yet, so these folders can only come from the constructor.
    EXPECT_TRUE(fs::is_directory(storage.PagesPath()));
    EXPECT_TRUE(fs::is_directory(storage.ImagesPath()));
    EXPECT_EQ(storage.PagesPath(), Private() / "Downloads" / "Pages");
}

TEST_F(StorageBinaryFiles, DownloadedAndShippedReadsAreSeparateTiers) {
    StorageManager storage;
    Put(Shipped() / "Images" / "7.png", "shipped");
    // Captures from here to the end of the test, so the final count of one also proves that the
    // missing download, the write and the three successful lookups logged nothing.
    LogCapture log;
    EXPECT_FALSE(storage.ReadDownloadedBinary("Images/7.png").Ok());
    EXPECT_TRUE(log.Lines().empty()) << "a missing download is no failure worth a line";

    ASSERT_TRUE(storage.WriteBinary("Images/7.png", BytesOf("downloaded")));
    EXPECT_EQ(storage.ReadDownloadedBinary("Images/7.png").Value(), BytesOf("downloaded"));
    // Both tiers use the same relative name. Reading the shipped bytes after the write shows that
    // a download shadows the shipped file without replacing it.
    EXPECT_EQ(storage.ReadEmbeddedBinary("Images/7.png").Value(), BytesOf("shipped"));

    EXPECT_FALSE(storage.ReadEmbeddedBinary("Images/8.png").Ok());
    EXPECT_EQ(log.Lines().size(), 1u) << "a missing shipped file is logged";
}

TEST_F(StorageBinaryFiles, AFailedWriteKeepsThePreviousFile) {
    StorageManager storage;
    ASSERT_TRUE(storage.WriteBinary("Images/7.png", BytesOf("good picture")));
    LogCapture log;
    {
        // The block confines the simulated full disk to this one write; the old picture is then
        // read back under normal conditions.
        pg::testing::DiskFullAfter full(4);
        EXPECT_FALSE(storage.WriteBinary("Images/7.png", BytesOf("a newer, longer picture")));
    }
    EXPECT_TRUE(log.Contains("[StorageManager] "));
    EXPECT_EQ(Get(storage.ImagesPath() / "7.png"), "good picture");
    // The listing is compared as a whole, so a temporary file left by the failed write would show
    // up as a second entry and fail the test.
    EXPECT_EQ(files::ListFiles(storage.ImagesPath()), std::vector<std::string>{"7.png"});
}

TEST_F(StorageBinaryFiles, HostileNamesNeverTouchTheDisk) {
    StorageManager storage;
    Put(Private() / "victim.bin", "keep");
    LogCapture log;
    // Downloads sits directly under Private(), so one step up from it lands exactly on the victim
    // file. A write that slipped through would change its text and be caught below.
    EXPECT_FALSE(storage.WriteBinary("../victim.bin", BytesOf("overwritten")));
    EXPECT_FALSE(storage.WriteBinary("/tmp/pixelgem_absolute.bin", BytesOf("x")));
    EXPECT_FALSE(storage.ReadDownloadedBinary("../victim.bin").Ok());
    EXPECT_EQ(Get(Private() / "victim.bin"), "keep");
    EXPECT_FALSE(fs::exists("/tmp/pixelgem_absolute.bin"));
    EXPECT_TRUE(log.Contains("refused unsafe file name"));
}

TEST_F(StorageBinaryFiles, LocalReadsPreferTheDownloadFolderInTheBackground) {
    Scheduler scheduler;
    ManualClock clock;
    StorageManager storage;
    Put(Shipped() / "Images" / "7.png", "shipped");

    // Nothing has been downloaded yet, so the lookup falls through to the shipped copy. After the
    // save below, the same call has to return the other bytes.
    auto local = storage.GetLocalBinaryFile("Images/7.png");
    ASSERT_TRUE(RunUntilDone(local, scheduler, clock));
    EXPECT_EQ(local.Result().Value(), BytesOf("shipped"));

    auto save = storage.SaveBinaryFile("Images/7.png", BytesOf("downloaded"));
    ASSERT_TRUE(RunUntilDone(save, scheduler, clock));
    EXPECT_TRUE(save.Result());

    auto again = storage.GetLocalBinaryFile("Images/7.png");
    ASSERT_TRUE(RunUntilDone(again, scheduler, clock));
    EXPECT_EQ(again.Result().Value(), BytesOf("downloaded"));

    // Present nowhere: one failed shipped read, logged as an error.
    LogCapture log;
    // The capture starts after the earlier lookups, so the single line belongs to this one: the
    // missing download stays silent and the missing shipped file is reported.
    auto nowhere = storage.GetLocalBinaryFile("Images/8.png");
    ASSERT_TRUE(RunUntilDone(nowhere, scheduler, clock));
    EXPECT_FALSE(nowhere.Result().Ok());
    EXPECT_EQ(log.Lines().size(), 1u);
}

// On a desktop the downloads live in the cache folder, which may be emptied at any time; the
// player's own pictures, saved under the same names, stay in the data folder and are still read.
TEST_F(StorageBinaryFiles, KeptFilesStayOutOfTheCacheAndAreReadAfterIt) {
    // Data and cache are siblings, so that deleting the whole cache further down cannot take the
    // kept picture with it.
    const fs::path data = Private() / "data", cache = Private() / "cache";
    const char* previousData = std::getenv("XDG_DATA_HOME");
    const char* previousCache = std::getenv("XDG_CACHE_HOME");
    // The values are copied because setenv may invalidate the text getenv returned. The pointers
    // themselves are used afterwards only to tell whether a variable was set at all.
    const std::string savedData = previousData ? previousData : "", savedCache = previousCache ? previousCache : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // With an empty local path the folders follow the environment variables set above, as the
    // DownloadsPath check confirms. This has to happen before the StorageManager is constructed,
    // since construction creates its folders.
    LoadingLocal::SetLocalPath({});
    {
        Scheduler scheduler;
        ManualClock clock;
        StorageManager storage;
        EXPECT_EQ(storage.DownloadsPath(), cache / "pixelgem" / "Downloads");
        auto save = storage.SaveKeptBinaryFile("Images/user_1.png", BytesOf("own picture"));
        ASSERT_TRUE(RunUntilDone(save, scheduler, clock));
        EXPECT_TRUE(save.Result());
        EXPECT_EQ(Get(data / "pixelgem" / "Images" / "user_1.png"), "own picture");
        // Removes the download folder along with the cache, so the following read can be answered
        // only from the data folder.
        fs::remove_all(cache);
        auto read = storage.GetLocalBinaryFile("Images/user_1.png");
        ASSERT_TRUE(RunUntilDone(read, scheduler, clock));
        ASSERT_TRUE(read.Result().Ok());
        EXPECT_EQ(read.Result().Value(), BytesOf("own picture"));
    }
    // A variable that was not set before is removed again rather than set to an empty string,
    // because the two are different states for later tests in the same process.
    if (previousData) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (previousCache) ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
}
