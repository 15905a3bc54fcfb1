// Records of the progress store on disk: lazy loading, save points, restart, and what survives
// failed writes, damaged files and hostile keys.
#include "ProgressFixture.h"

#include "data/progress/ProgressFiles.h"
#include "base/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

using namespace pg;
using namespace pg::testing;

namespace {

// Runs the progress manager against real files, where a picture's state is carried by its file
// name: key.sfs is in progress, an empty key.cfs is finished, and neither means not started.
// UpdateLibrary() lists the folder and sorts the pictures into lists, and a record is read when
// first asked for. Reading can correct a list if the file turns out to be missing or damaged.
// Saves are handed over and reach the disk later, so the tests call Flush() or drop the instance
// before they look at the folder.
class ProgressRecords : public ProgressTest {
protected:
    // Files meant to be seen in the listing must be in the folder before this call. The returned
    // reference is valid until DestroyInstance().
    ProgressManager& CreateWith(const ImageList& images, const ImageList* own = nullptr) {
        ProgressManager& manager = Create();
        manager.UpdateLibrary(images, own);
        return manager;
    }
};

} // namespace

TEST_F(ProgressRecords, CreationMakesTheFolderAndReadsNoRecordUntilAskedFor) {
    ProgressManager& manager = Create();
    EXPECT_TRUE(manager.Ready());
    EXPECT_TRUE(std::filesystem::is_directory(ProgressFolder()));
    EXPECT_EQ(&manager, ProgressManager::Instance());

    // Written after creation but before the library arrives, which is early enough: the folder is
    // listed by UpdateLibrary().
    WriteRecordFile(StartedRecord("a", 4, 3, 5));
    WriteRecordFile(StartedRecord("b", 2, 2, 1));
    Touch("c.cfs");
    int modified = 0;
    ScopedConnection connection = manager.OnModified.Add([&] { ++modified; });
    manager.UpdateLibrary(Entries({"a", "b", "c", "d"}), nullptr);
    // One rebuild gives one notification, however many pictures it files.
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(manager.Data().ImageProgressDatas.empty());

    // The record is read from its file on first use, then the same object is handed out.
    ImageProgressPtr a = manager.GetImageProgressData("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(manager.Data().ImageProgressDatas.size(), 1u);
    EXPECT_TRUE(a->Started);
    EXPECT_FALSE(a->Finished);
    EXPECT_EQ(a->Progress->FilledCount(), 5);
    EXPECT_EQ(a->LevelTime, 42.5f);
    // Callers share one record object. This is why a later save point, which is given just the
    // entry, finds the changes made through an earlier pointer.
    EXPECT_EQ(manager.GetImageProgressData("a"), a);

    ImageProgressPtr c = manager.GetImageProgressData("c");
    EXPECT_TRUE(c->Finished);
    EXPECT_FALSE(c->Started);
    // The marker is empty, so a finished picture comes back without a grid, and Started is false
    // rather than true alongside Finished.
    EXPECT_FALSE(c->Progress.has_value());
    ManualWallClock recordClock(DateTime::FromParts(2024, 2, 29, 12));
    // The clock is shared by all records and this one lives on the stack, so the previous clock is
    // put back right after the one call that needs it.
    const WallClock* previous = ImageProgressData::SetClock(&recordClock);
    ImageProgressPtr d = manager.GetImageProgressData("d");
    ImageProgressData::SetClock(previous);
    EXPECT_FALSE(d->Started || d->Finished);
    EXPECT_EQ(d->DateChange, recordClock.Now().Ticks); // a fresh record is dated now
    // A key that is in no library gives null and adds nothing to the map, which therefore holds a,
    // c and d below.
    EXPECT_EQ(manager.GetImageProgressData("nobody"), nullptr);
    EXPECT_EQ(manager.Data().ImageProgressDatas.size(), 3u); // b was never asked for
}

TEST_F(ProgressRecords, MissingFilesTurnPicturesIntoFreshRecords) {
    Touch("lost.sfs"); // listed, then gone before it is read
    Touch("gone.cfs");
    Touch("mine.sfs");
    ImageList own{Entry("mine")};
    ProgressManager& manager = CreateWith(Entries({"lost", "gone"}), &own);
    // Removed after the listing, so the lists still believe in files that are no longer there.
    std::filesystem::remove(ProgressFolder() / "lost.sfs");
    std::filesystem::remove(ProgressFolder() / "gone.cfs");
    std::filesystem::remove(ProgressFolder() / "mine.sfs");

    ImageInfoPtr lost = manager.GetImageInfo("lost");
    ImageInfoPtr gone = manager.GetImageInfo("gone");
    ImageInfoPtr mine = manager.GetImageInfo("mine");
    EXPECT_TRUE(manager.IsStarted(lost));
    EXPECT_TRUE(manager.IsFinished(gone));
    // The two checks above must come first: asking for the record is what finds the file missing
    // and moves the picture to the not-started state.
    EXPECT_FALSE(manager.GetImageProgressData("lost")->Started);
    EXPECT_TRUE(manager.IsNotStarted(lost));
    EXPECT_FALSE(manager.GetImageProgressData("gone")->Finished);
    EXPECT_TRUE(manager.IsNotStarted(gone));
    // The player's own pictures count as in progress whatever their files say.
    EXPECT_FALSE(manager.GetImageProgressData("mine")->Started);
    EXPECT_TRUE(manager.IsStarted(mine));
}

TEST_F(ProgressRecords, SavePointsMoveThePictureBetweenListsAndFiles) {
    ProgressManager& manager = CreateWith(Entries({"p", "q"}));
    // The arguments are looked up by key: a copy of the entry works as the stored one.
    ImageInfoPtr p = Entry("p");
    // Lists hold entries by identity, so Contains() below needs the stored entry and not the copy.
    ImageInfoPtr stored = manager.GetImageInfo("p");

    ImageProgressPtr record = manager.GetImageProgressData("p");
    record->Progress = ProgressGrid(3, 3);
    record->SetPixel(0, 0);
    // Derives Started and Finished from the grid: 1 of 9 cells gives Started, and 9 of 9 further
    // down gives Finished. Save points file the picture by these flags, so this call has to come
    // before them.
    record->UpdateProgress();
    ASSERT_TRUE(record->Started);
    manager.UpdateImageProgressAndSave(p);
    EXPECT_TRUE(manager.IsStarted(p));
    EXPECT_TRUE(manager.GetInProgressImages().Contains(stored));
    // The lists change at the save point itself, but the file is certain to be there only after
    // the flush.
    manager.Flush();
    EXPECT_TRUE(Has("p.sfs"));
    EXPECT_FALSE(Has("p.cfs"));
    EXPECT_EQ(ImageProgressData::FromBytes(files::ReadAll(ProgressFolder() / "p.sfs").Value()).Value().Progress,
              record->Progress);

    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) record->SetPixel(x, y);
    record->UpdateProgress();
    ASSERT_TRUE(record->Finished);
    manager.UpdateImageProgressAndSave(p);
    EXPECT_TRUE(manager.IsFinished(p));
    EXPECT_FALSE(manager.IsStarted(p));
    manager.Flush();
    // The two files exclude each other once the save has landed: finishing removes the record and
    // leaves the marker.
    EXPECT_FALSE(Has("p.sfs"));
    EXPECT_TRUE(Has("p.cfs"));
    EXPECT_EQ(std::filesystem::file_size(ProgressFolder() / "p.cfs"), 0u);

    // The next run sees it finished from the marker alone.
    ProgressManager::DestroyInstance();
    ProgressManager& next = CreateWith(Entries({"p", "q"}));
    EXPECT_TRUE(next.IsFinished(Entry("p")));
    EXPECT_TRUE(next.GetImageProgressData("p")->Finished);

    // Entries the store does not know are left alone.
    int modified = 0;
    ScopedConnection connection = next.OnModified.Add([&] { ++modified; });
    next.UpdateImageProgressAndSave(Entry("stranger"));
    next.DeleteImageProgress(Entry("stranger"));
    EXPECT_EQ(modified, 0);
    // An unknown picture is in none of the three states, so IsNotStarted() is not simply the
    // opposite of the other two.
    EXPECT_FALSE(next.IsStarted(Entry("stranger")) || next.IsFinished(Entry("stranger")) ||
                 next.IsNotStarted(Entry("stranger")));
}

TEST_F(ProgressRecords, SavesOnTheirWayToTheDiskAreNeverOvertakenOrMissed) {
    ProgressManager& manager = CreateWith(Entries({"p", "q"}));
    ImageProgressPtr record = manager.GetImageProgressData("p");
    record->Progress = ProgressGrid(4, 4);
    // Fills the 4x4 grid row by row up to i = 14, which is cell (2, 3). One cell stays empty, so
    // the picture is still in progress after 15 saves.
    for (int i = 0; i < 15; ++i) { // save points in quick succession
        record->SetPixel(i % 4, i / 4);
        record->UpdateProgress();
        manager.UpdateImageProgressAndSave(Entry("p"));
    }
    // A library arriving now lists the folder: it waits for the saves, so p stays in progress.
    manager.UpdateLibrary(Entries({"p", "q"}), nullptr);
    EXPECT_EQ(manager.PendingWrites(), 0u);
    EXPECT_TRUE(manager.IsStarted(Entry("p")));
    // The file holds the last of the 15 saves; an earlier one landing late would show a smaller
    // count.
    EXPECT_EQ(ImageProgressData::FromBytes(files::ReadAll(ProgressFolder() / "p.sfs").Value()).Value().Progress->FilledCount(), 15);

    // A removal handed over after a save lands after it: nothing is left.
    record->SetPixel(3, 3);
    record->UpdateProgress();
    ASSERT_TRUE(record->Finished);
    manager.UpdateImageProgressAndSave(Entry("p"));
    manager.RemoveProgressFiles("p");
    // Dropping the store (quitting) waits for what was handed over.
    ImageProgressPtr q = manager.GetImageProgressData("q");
    q->Progress = ProgressGrid(2, 2);
    q->SetPixel(0, 0);
    q->UpdateProgress();
    manager.UpdateImageProgressAndSave(Entry("q"));
    ProgressManager::DestroyInstance();
    // The exact list proves both points: no file of p came back after its removal, and the save of
    // q was not lost.
    EXPECT_EQ(files::ListFiles(ProgressFolder()), std::vector<std::string>{"q.sfs"});
}

TEST_F(ProgressRecords, RestartingAFinishedPictureDeletesItsFilesAndRemembersItWasFinished) {
    Touch("done.cfs");
    WriteRecordFile(StartedRecord("half", 2, 2, 2));
    ProgressManager& manager = CreateWith(Entries({"done", "half"}));
    // Held on to, in order to show that a restart swaps in a new record instead of resetting this
    // one.
    ImageProgressPtr before = manager.GetImageProgressData("done");
    int modified = 0;
    ScopedConnection connection = manager.OnModified.Add([&] { ++modified; });

    for (const char* key : {"done", "half"}) {
        manager.DeleteImageProgress(manager.GetImageInfo(key));
        EXPECT_TRUE(manager.IsNotStarted(manager.GetImageInfo(key))) << key;
        ImageProgressPtr after = manager.GetImageProgressData(key);
        // Holds for "half" as well, which was merely started: a restart sets WasFinished whatever
        // state the picture was in.
        EXPECT_TRUE(after->WasFinished) << key;
        EXPECT_FALSE(after->Started || after->Finished || after->Progress) << key;
    }
    EXPECT_EQ(modified, 2);
    EXPECT_NE(manager.GetImageProgressData("done"), before); // a new record; the old one is untouched
    EXPECT_TRUE(before->Finished);
    manager.Flush();
    EXPECT_TRUE(files::ListFiles(ProgressFolder()).empty());
}

TEST_F(ProgressRecords, AFailedWriteLeavesThePreviousFileWhole) {
    ImageProgressData good = StartedRecord("k", 40, 40, 300);
    WriteRecordFile(good);
    files::Bytes before = files::ReadAll(ProgressFolder() / "k.sfs").Value();
    ProgressManager& manager = CreateWith(Entries({"k"}));
    ImageProgressPtr record = manager.GetImageProgressData("k");
    record->Progress = ProgressGrid(64, 64); // a bigger record than the disk will take
    record->Progress->Set(1, 1, true);
    record->UpdateProgress();
    {
        // The write is allowed half the size of the present file, so it breaks off part-way.
        // Flush() must stay inside this block, or the write could happen after the limit is
        // lifted.
        DiskFullAfter full(before.size() / 2);
        manager.UpdateImageProgressAndSave(Entry("k"));
        manager.Flush();
    }
    // The same bytes as before: a failed save neither shortens the old record nor mixes with it.
    EXPECT_EQ(files::ReadAll(ProgressFolder() / "k.sfs").Value(), before);
    // Finishing keeps the record until the marker is written: here the marker cannot replace
    // what is in its place.
    record->ForceFinish();
    ASSERT_TRUE(record->Finished);
    // A directory that is not empty cannot be replaced by a file, so writing the marker fails.
    std::filesystem::create_directories(ProgressFolder() / "k.cfs" / "blocker");
    manager.UpdateImageProgressAndSave(Entry("k"));
    manager.Flush();
    // If the record were removed before the marker was written, this failure would leave the
    // picture with no file at all.
    EXPECT_EQ(files::ReadAll(ProgressFolder() / "k.sfs").Value(), before);
    std::filesystem::remove_all(ProgressFolder() / "k.cfs");

    // A write killed half-way leaves its temporary file beside the good one; the next run reads
    // the good one and lists nothing else.
    Put(ProgressFolder() / "k.sfs.tmp0123456789abcdef", "half a rec");
    ProgressManager::DestroyInstance();
    ProgressManager& next = CreateWith(Entries({"k"}));
    // The leftover temporary file adds no second picture, because its name does not end in .sfs.
    EXPECT_EQ(next.GetInProgressImages().Count(), 1u);
    // The 300 cells of the first record are back. The 64x64 grid lived in memory and went with the
    // old instance.
    EXPECT_EQ(next.GetImageProgressData("k")->Progress, good.Progress);
}

TEST_F(ProgressRecords, DamagedRecordFilesAreRefusedAndKeptAside) {
    files::Bytes truncated = StartedRecord("cut", 5, 5, 3).ToBytes();
    truncated.resize(truncated.size() / 2);
    ASSERT_TRUE(files::WriteAtomic(ProgressFolder() / "cut.sfs", truncated).Ok());
    Put(ProgressFolder() / "noise.sfs", "\x07not a record at all");
    // Empty is valid for a .cfs marker but not for a .sfs, which must hold a record.
    Touch("empty.sfs");
    ProgressManager& manager = CreateWith(Entries({"cut", "noise", "empty"}));
    LogCapture log;
    for (const char* key : {"cut", "noise", "empty"}) {
        // This first read finds the damage: the file is moved to the "Damaged" folder and a fresh
        // record is handed out instead of null.
        ImageProgressPtr record = manager.GetImageProgressData(key);
        ASSERT_NE(record, nullptr) << key;
        EXPECT_FALSE(record->Started) << key;
        EXPECT_TRUE(manager.IsNotStarted(manager.GetImageInfo(key))) << key;
        EXPECT_FALSE(Has(std::string(key) + ".sfs")) << key;
        EXPECT_TRUE(std::filesystem::exists(ProgressFolder() / "Damaged" / (std::string(key) + ".sfs"))) << key;
    }
    // The copy is byte for byte what was found, so whatever it still holds is not lost.
    EXPECT_EQ(files::ReadAll(ProgressFolder() / "Damaged" / "cut.sfs").Value(), truncated);
    EXPECT_TRUE(log.Contains("Damaged"));
    // A new start of the picture writes a fresh record; the damaged copy stays.
    ImageProgressPtr cut = manager.GetImageProgressData("cut");
    cut->Progress = ProgressGrid(5, 5);
    cut->SetPixel(2, 2);
    cut->UpdateProgress();
    manager.UpdateImageProgressAndSave(manager.GetImageInfo("cut"));
    manager.Flush();
    EXPECT_TRUE(Has("cut.sfs"));
    // The new cut.sfs and the damaged one share a name but lie in different folders, so saving
    // again does not overwrite the copy.
    EXPECT_TRUE(std::filesystem::exists(ProgressFolder() / "Damaged" / "cut.sfs"));
}

TEST_F(ProgressRecords, HostileKeysNeverTouchTheDisk) {
    // A hostile server or own-picture store could name pictures like these.
    const std::vector<std::string> keys = {"../escape", "..", "a/b", "a\\b", std::string("nul\0x", 5), "",
                                           std::string(200, 'k'), "tab\tkey"};
    // This is where "../escape" would lead from the progress folder. Its content shows whether a
    // save or a removal got out.
    Put(Private() / "escape.sfs", "outside");
    ImageList images;
    for (const auto& key : keys) images.push_back(Entry(key));
    ImageList own{Entry("../own")};
    ProgressManager& manager = CreateWith(images, &own);
    LogCapture log;
    for (const auto& key : keys) {
        ImageProgressPtr record = manager.GetImageProgressData(key);
        // Such pictures can still be painted in memory; just their files are refused. Each key
        // goes through both a save and a removal, as either could reach a wrong path.
        ASSERT_NE(record, nullptr);
        record->Progress = ProgressGrid(2, 1);
        record->SetPixel(0, 0);
        record->UpdateProgress();
        manager.UpdateImageProgressAndSave(manager.GetImageInfo(key));
        manager.DeleteImageProgress(manager.GetImageInfo(key));
    }
    ImageProgressPtr own0 = manager.GetImageProgressData("../own");
    ASSERT_NE(own0, nullptr);
    EXPECT_FALSE(own0->Started);
    manager.UpdateImageProgressAndSave(own[0]);
    manager.Flush();
    EXPECT_TRUE(files::ListFiles(ProgressFolder()).empty());
    EXPECT_EQ(Get(Private() / "escape.sfs"), "outside");
    EXPECT_FALSE(std::filesystem::exists(Private() / "escape.cfs"));
    EXPECT_FALSE(std::filesystem::exists(Private().parent_path() / "own.sfs"));
    // Refused keys leave a trace in the log instead of being dropped silently.
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(ProgressRecords, DailyDatesAndNewPicturesAndRemovingOwnPictures) {
    ImageInfoPtr daily = Entry("d");
    daily->daily = true;
    daily->dailyDate = "2022-03-05";
    ImageInfoPtr fresh = Entry("new1");
    fresh->NewImage = true;
    ImageInfoPtr freshStarted = Entry("new2");
    freshStarted->NewImage = true;
    Touch("new2.sfs");
    ImageInfoPtr mine = Entry("mine");
    ImageList own{mine};
    ProgressManager& manager = CreateWith({daily, fresh, freshStarted, Entry("old")}, &own);

    DateTime date;
    EXPECT_TRUE(manager.GetDailyDate("d", date));
    EXPECT_EQ(date, DateTime::FromParts(2022, 3, 5));
    // Two failures differ in the date they give: a picture that is not a daily one gives the
    // present time, a daily one whose date does not parse gives MinValue().
    EXPECT_FALSE(manager.GetDailyDate("old", date));
    EXPECT_GT(date.Year(), 2000); // now
    // The manager holds this same entry, so the change is seen at once by GetDailyDate(). The
    // calendar was filled at the rebuild and still has the picture under 5 March.
    daily->dailyDate = "tomorrow";
    EXPECT_FALSE(manager.GetDailyDate("d", date));
    EXPECT_EQ(date, DateTime::MinValue());
    EXPECT_EQ(manager.GetDailyLibrary().Find(2022, 3, 5), daily);
    // new2 is marked new too, but its file shows it was started, which takes it off the list.
    EXPECT_EQ(manager.GetNewImagesList(), (std::vector<std::string>{"new1"}));

    EXPECT_TRUE(manager.IsStarted(mine));
    int modified = 0;
    ScopedConnection connection = manager.OnModified.Add([&] { ++modified; });
    manager.RemoveUserCreatedInfoFromLibrary(mine);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(manager.GetImageInfo("mine"), nullptr);
    EXPECT_TRUE(manager.GetUserCreatedImageInfosList().Empty());
    EXPECT_FALSE(manager.GetInProgressImages().Contains(mine));
}

TEST_F(ProgressRecords, EveryLibraryTheLibraryManagerIsGivenRebuildsTheLists) {
    Touch("b.sfs");
    ProgressManager& manager = Create();
    auto preferences = prefs::SqlitePreferenceStore::OpenInMemory();
    LibraryManager library(&manager, nullptr, *preferences);
    ImageList own{Entry("mine")};
    auto ownLibrary = std::make_shared<LibraryInfo>();
    ownLibrary->Images = own;
    // Set before the first SetLibrary(), since that call already brings the player's own pictures
    // into the lists.
    library.SetUserLibrarySource([ownLibrary] { return ownLibrary; });

    auto first = std::make_shared<LibraryInfo>();
    first->Images = Entries({"a", "b"});
    library.SetLibrary(first);
    EXPECT_TRUE(library.Ready());
    EXPECT_EQ(KeysOf(manager.GetInProgressImages().ToList()), (std::vector<std::string>{"b", "mine"}));
    auto second = std::make_shared<LibraryInfo>();
    second->Images = Entries({"c"});
    library.SetLibrary(second);
    // Unlike "b", this picture has no file, so nothing keeps it once the library no longer lists
    // it.
    EXPECT_EQ(manager.GetImageInfo("a"), nullptr);
    EXPECT_EQ(KeysOf(manager.GetAllImages().ToList()), (std::vector<std::string>{"c"}));
    // "b" is being painted: its record keeps it in the works though the library lost it.
    EXPECT_EQ(KeysOf(manager.GetInProgressImages().ToList()), (std::vector<std::string>{"b", "mine"}));
}

TEST_F(ProgressRecords, DailyReorderingCountsDaysSinceTheLastOneWithinTheFirstWeek) {
    struct Case {
        const char* what;
        DateTime first, last, now;
        std::size_t moved; // distinct pictures moved
        bool stored;
    };
    auto day = [](int d, int hour = 0) { return DateTime::FromParts(2024, 5, d, hour); };
    // The week ends 7 days after the first date, here on day 8, and each day counted is one pass
    // of six picks. In the last case day 4 to day 30 is cut to day 4 to day 8, so 4 passes move 24
    // pictures. Once a day has passed the date is stored even if nothing moves, as the third case
    // shows.
    const std::vector<Case> cases = {
        {"same day", day(1), day(1), day(1, 15), 0, false},
        {"next day: one pass of six picks", day(1), day(1), day(2, 9), 6, true},
        {"after the first week nothing more", day(1), day(8), day(20), 0, true},
        {"long absence counts up to the end of the week", day(1), day(4), day(30), 4 * 6, true},
    };
    for (const auto& c : cases) {
        ProgressSettings settings;
        settings.OldUser = [] { return true; };
        settings.FirstLibraryReorderDate = [&] { return c.first; };
        settings.LastLibraryReorderDate = [&] { return c.last; };
        std::optional<DateTime> stored;
        settings.StoreLastLibraryReorderDate = [&](DateTime d) { stored = d; };
        settings.Now = [&] { return c.now; };
        settings.Preorder.FirstImageAfterGdpr = [] { return std::string("h1"); };
        ProgressManager& manager = Create(settings);
        ImageList images;
        // 30 pictures over three complexities make ten of each. That is enough for 24 different
        // ones to move, so the count of distinct keys equals the number of picks.
        for (int i = 0; i < 30; ++i) {
            std::string key = "p";
            key += std::to_string(i);
            images.push_back(Entry(key, ImageComplexity(1 + i % 3)));
        }
        manager.UpdateLibrary(images, nullptr);
        manager.ReorderLibrary();
        EXPECT_EQ(manager.Data().ReorderedImagesWithDates.size(), c.moved) << c.what;
        EXPECT_EQ(stored.has_value(), c.stored) << c.what;
        if (stored) {
            // The time of day is cut off: a reordering at 9:00 on day 2 is stored as day 2, so
            // later counts go by whole days.
            EXPECT_EQ(*stored, c.now.Date()) << c.what;
        }
        // There is one instance at a time, and its settings refer to locals of this pass, so it
        // must go before the next case begins.
        ProgressManager::DestroyInstance();
    }
}
