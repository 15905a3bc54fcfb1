// Converting the old single-file store ("Saves/progress1.bin") into per-picture files, at
// start-up and through `pixelgem-tool migrate`.
#include "ProgressFixture.h"

#include "base/Log.h"

#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace pg;
using namespace pg::testing;

namespace {

// Plants an old store holding a few records, lets the progress manager's start-up or the
// command-line tool convert it, then checks the folder, the log and the exit status. The three
// basic records cover the three outcomes: a started picture becomes a .sfs file, a finished one an
// empty .cfs marker, and an untouched one no file. The old store is the sole copy until the new
// files are written, so the failure tests check that it, or a renamed copy of it, is still there.
// LastConversion() tells how a start-up conversion ended.
std::vector<ImageProgressData> OldRecords() {
    std::vector<ImageProgressData> records;
    ImageProgressData painting = StartedRecord("1643264137996", 20, 18, 7);
    painting.Opened = true;
    painting.Stamps = StampsAmount{4, 2, 1};
    records.push_back(painting);
    // All 9 cells of the 3x3 grid are filled, and Finished is set by hand. The grid does not
    // survive conversion, since the finished marker is empty.
    ImageProgressData done = StartedRecord("done_1", 3, 3, 9);
    done.Finished = true;
    records.push_back(done);
    records.push_back(ImageProgressData("untouched"));
    return records;
}

// Standard error is folded into the output, so the checks on Out see messages from either stream.
// The single quotes keep a path with spaces in one argument.
test::ToolRun Migrate(const std::filesystem::path& dir) {
    return test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " migrate --data-dir '" + dir.string() + "' 2>&1");
}

class ProgressConversion : public ProgressTest {};

} // namespace

TEST_F(ProgressConversion, OldStoreBecomesOneFilePerPictureAndIsDeleted) {
    WriteOldStore(OldRecords());
    Touch("untouched.sfs"); // a stale file the old store says should not be there
    // Must exist before Create(), because the conversion logs while the manager is being created.
    LogCapture log;
    ProgressManager& manager = Create();
    EXPECT_TRUE(log.Contains("[Split Saves] complete!"));
    EXPECT_FALSE(std::filesystem::exists(OldStore()));
    EXPECT_TRUE(manager.LastConversion().Complete);
    EXPECT_EQ(manager.LastConversion().Records.size(), 3u);
    EXPECT_TRUE(manager.Data().ImageProgressDatas.empty()); // records are read when asked for

    std::vector<std::string> names = files::ListFiles(ProgressFolder());
    std::sort(names.begin(), names.end());
    // The stale untouched.sfs is gone: conversion brings the folder in line with the old store
    // instead of just adding files to it.
    EXPECT_EQ(names, (std::vector<std::string>{"1643264137996.sfs", "done_1.cfs"}));
    EXPECT_EQ(std::filesystem::file_size(ProgressFolder() / "done_1.cfs"), 0u);

    // Conversion writes files but fills no picture list. The entries looked up below exist once a
    // library has been handed over and the folder listed.
    manager.UpdateLibrary(Entries({"1643264137996", "done_1", "untouched"}), nullptr);
    ImageProgressPtr painting = manager.GetImageProgressData("1643264137996");
    const ImageProgressData expected = OldRecords()[0];
    EXPECT_TRUE(painting->Started);
    EXPECT_EQ(painting->Progress, expected.Progress);
    EXPECT_EQ(painting->Preview, expected.Preview);
    EXPECT_EQ(painting->LevelTime, expected.LevelTime);
    EXPECT_EQ(painting->Stamps, expected.Stamps);
    EXPECT_TRUE(manager.IsFinished(manager.GetImageInfo("done_1")));
    EXPECT_TRUE(manager.IsNotStarted(manager.GetImageInfo("untouched")));
}

TEST_F(ProgressConversion, FailedWritesAreRetriedUntilTheyGoThrough) {
    WriteOldStore(OldRecords());
    // Something in the way of one record's file: its write fails until it is cleared.
    std::filesystem::create_directories(ProgressFolder() / "1643264137996.sfs" / "x");
    LogCapture log;
    // The task is held here instead of going through Create(), because it has to be observed while
    // still unfinished.
    Task<ProgressManager*> task = ProgressManager::CreateProgressManager();
    RunFrames(scheduler_, clock_, 20, 0.05);
    EXPECT_FALSE(task.Done());
    EXPECT_TRUE(log.Contains("[Split Saves] error when split saving with 1 errors"));
    EXPECT_TRUE(std::filesystem::exists(OldStore()));
    EXPECT_TRUE(Has("done_1.cfs")); // what was written stays
    // The instance can be reached while its creation task is still retrying, so the attempts can
    // be counted before the task is done.
    int attempts = ProgressManager::Instance()->LastConversion().Attempts;
    // 20 frames of 0.05 s make one second of test time. A try every 100 ms gives about 10
    // attempts, while a try on every frame would give about 20 and break the upper bound.
    EXPECT_GE(attempts, 5);
    EXPECT_LE(attempts, 12); // every 100 ms, not every frame

    std::filesystem::remove_all(ProgressFolder() / "1643264137996.sfs");
    ASSERT_TRUE(RunUntilDone(task, scheduler_, clock_, 0.05, 100));
    EXPECT_EQ(task.Result(), ProgressManager::Instance());
    EXPECT_TRUE(Has("1643264137996.sfs"));
    EXPECT_FALSE(std::filesystem::exists(OldStore()));
}

TEST_F(ProgressConversion, ShuttingDownStopsTheRetriesAndKeepsTheOldStore) {
    WriteOldStore(OldRecords());
    // A directory with something in it stands where the finished marker should go, so this record
    // fails on every try and the retries would not end by themselves.
    std::filesystem::create_directories(ProgressFolder() / "done_1.cfs" / "x");
    bool shuttingDown = false;
    ProgressSettings settings;
    // The flag is captured by reference, so setting it further down reaches the retry loop that is
    // already running.
    settings.ShuttingDown = [&] { return shuttingDown; };
    Task<ProgressManager*> task = ProgressManager::CreateProgressManager(settings);
    RunFrames(scheduler_, clock_, 5, 0.05);
    shuttingDown = true;
    ASSERT_TRUE(RunUntilDone(task, scheduler_, clock_, 0.05, 10));
    // The task ends although the conversion did not: shutting down is no success, and the old
    // store has to stay for the next start.
    EXPECT_FALSE(ProgressManager::Instance()->LastConversion().Complete);
    EXPECT_TRUE(std::filesystem::exists(OldStore()));
}

TEST_F(ProgressConversion, AnUnreadableOldStoreIsKeptAndTheStoreStartsEmpty) {
    Put(OldStore(), "\x00\x01\x00\x00\x00 this is no object graph");
    LogCapture log;
    ProgressManager& manager = Create();
    // An unreadable store does not block start-up. Found without Read is how a caller tells this
    // case from having no old store.
    EXPECT_TRUE(manager.Ready());
    EXPECT_TRUE(manager.LastConversion().Found);
    EXPECT_FALSE(manager.LastConversion().Read);
    EXPECT_TRUE(log.Contains("progress1.bin"));
    EXPECT_TRUE(std::filesystem::exists(OldStore()));
    EXPECT_TRUE(files::ListFiles(ProgressFolder()).empty());
}

TEST_F(ProgressConversion, RecordsWithKeysThatCannotNameAFileAreSkippedAndTheOldStoreIsKeptAside) {
    std::vector<ImageProgressData> records = OldRecords();
    records.push_back(StartedRecord("../../outside", 2, 2, 1));
    WriteOldStore(records);
    // Taken before Create(), which moves the file away; the bytes are compared with the kept copy
    // at the end.
    auto original = files::ReadAll(OldStore());
    ASSERT_TRUE(original);
    ProgressManager& manager = Create();
    // A skipped record does not count as a failed write, so the conversion completes instead of
    // retrying a key that can never succeed.
    EXPECT_TRUE(manager.LastConversion().Complete);
    EXPECT_EQ(manager.LastConversion().Skipped, 1);
    EXPECT_FALSE(std::filesystem::exists(Private().parent_path() / "outside.sfs"));
    EXPECT_EQ(files::ListFiles(ProgressFolder()).size(), 2u);
    // The skipped record survives in the old store, moved where the next start does not look.
    EXPECT_FALSE(std::filesystem::exists(OldStore()));
    std::filesystem::path kept = OldStore().parent_path() / "progress1.bin.skipped-records";
    EXPECT_EQ(manager.LastConversion().KeptAs, kept);
    EXPECT_EQ(files::ReadAll(kept).ValueOr({}), *original);
}

TEST_F(ProgressConversion, MigrateToolConvertsACopiedFolderAndReportsEachRecord) {
    WriteOldStore(OldRecords());
    test::ToolRun run = Migrate(Private());
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("1643264137996\tstarted\tgrid 20x18\tfilled 7\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("done_1\tfinished\tgrid 3x3\tfilled 9\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("untouched\tnot started\tgrid none\tfilled 0\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("3 records: 1 started, 1 finished, 1 not started"), std::string::npos) << run.Out;
    EXPECT_TRUE(Has("1643264137996.sfs"));
    EXPECT_FALSE(std::filesystem::exists(OldStore()));

    // Again: nothing left to convert.
    run = Migrate(Private());
    // Having nothing to convert is a success, so running the tool twice does no harm.
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("nothing to convert"), std::string::npos) << run.Out;

    Put(OldStore(), "garbage");
    run = Migrate(Private());
    // Status 1 means a store that could not be read, and 2 below a missing folder. Skipped records
    // give 3 in the next test.
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_NE(run.Out.find("could not be read"), std::string::npos) << run.Out;
    EXPECT_TRUE(std::filesystem::exists(OldStore()));

    EXPECT_EQ(Migrate(Private() / "missing").Status, 2);
}

TEST_F(ProgressConversion, MigrateToolKeepsTheOldStoreAndSaysSoWhenRecordsAreSkipped) {
    std::vector<ImageProgressData> records = OldRecords();
    records.push_back(StartedRecord("../evil", 2, 2, 1));
    records.push_back(StartedRecord("", 2, 2, 1));
    WriteOldStore(records);
    // Does not use Migrate(), since standard error is dropped here: the skip lines and totals must
    // appear on standard output.
    test::ToolRun run = test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " migrate --data-dir '" +
                                         Private().string() + "' 2>/dev/null");
    EXPECT_EQ(run.Status, 3) << run.Out;
    EXPECT_NE(run.Out.find("\"../evil\"\tskipped"), std::string::npos) << run.Out;
    // Skipped keys are printed in quotes, which keeps an empty key visible.
    EXPECT_NE(run.Out.find("\"\"\tskipped"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("5 records: 1 started, 1 finished, 1 not started, 2 skipped"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("progress1.bin.skipped-records"), std::string::npos) << run.Out;
    EXPECT_TRUE(std::filesystem::exists(OldStore().parent_path() / "progress1.bin.skipped-records"));
    EXPECT_TRUE(Has("1643264137996.sfs"));
}

TEST_F(ProgressConversion, AnOldStoreMarkedConvertedIsNotConvertedAgainOverNewerProgress) {
    // A former start converted it but could not delete it; the player has painted on since.
    WriteOldStore(OldRecords());
    ASSERT_TRUE(files::WriteAtomic(OldStore().parent_path() / "progress1.bin.converted", std::string_view("converted\n")).Ok());
    // The old store says done_1 is finished, but this file says it is being painted again.
    // Converting once more would replace that with a finished marker.
    Touch("done_1.sfs");
    LogCapture log;
    ProgressManager& manager = Create();
    EXPECT_TRUE(log.Contains("converted before"));
    // Complete stays false because no conversion ran in this start, not because one failed.
    EXPECT_FALSE(manager.LastConversion().Complete);
    EXPECT_TRUE(std::filesystem::exists(OldStore()));
    EXPECT_TRUE(Has("done_1.sfs"));
    EXPECT_FALSE(Has("done_1.cfs"));
    EXPECT_FALSE(Has("1643264137996.sfs"));
}
