/*
 * Saves and loads small binary records through the static LoadingBinary calls, which take names
 * relative to the private folder. A record can be passed as an object with Save and Load or as a
 * function working on the writer or reader. The tests follow a record through saving, listing,
 * loading and removal, then break each step with short data, exceptions, a full disk or a path
 * that leaves the folder. A failed save must leave the earlier file byte for byte.
 */
#include "data/storage/LoadingBinary.h"
#include "StorageFixture.h"

#include "base/Log.h"

#include <stdexcept>

using namespace pg;
using StorageLoadingBinary = pg::testing::StorageTest;
namespace fs = std::filesystem;

namespace {

// Save and Load must handle the same fields in the same order, a version byte, then the key, then
// the count, because the format carries no field names.
struct Record : IBinaryFormatData {
    std::string Key;
    std::int32_t Count = 0;
    std::uint8_t version() const override { return 0; }
    void Save(binary::Writer& w) const override {
        w.U8(version());
        w.String(Key);
        w.I32(Count);
    }
    Result<void> Load(binary::Reader& r) override {
        r.U8();
        Key = r.String();
        Count = r.I32();
        // The reads above are not checked one by one; Finish reports whether the data held out, so
        // its result has to be returned.
        return r.Finish();
    }
};

} // namespace

TEST_F(StorageLoadingBinary, RecordsRoundTripAndMarkersAreEmptyFiles) {
    LoadingBinary::CreateDirectory("Progress");
    EXPECT_TRUE(LoadingBinary::DirectoryExists("Progress"));
    Record saved;
    saved.Key = "1643";
    saved.Count = 77;
    ASSERT_TRUE(LoadingBinary::SaveBinary("Progress/1643.sfs", saved));
    Record loaded;
    ASSERT_TRUE(LoadingBinary::LoadBinary("Progress/1643.sfs", loaded));
    EXPECT_EQ(loaded.Key, "1643");
    EXPECT_EQ(loaded.Count, 77);

    EXPECT_TRUE(LoadingBinary::SaveEmpty("Progress/9.cfs"));
    EXPECT_TRUE(LoadingBinary::Exists("Progress/9.cfs"));
    EXPECT_EQ(fs::file_size(Private() / "Progress" / "9.cfs"), 0u);

    // Looks like an interrupted save: a record name followed by .tmp and sixteen hex digits. The
    // listing below must leave it out.
    Put(Private() / "Progress" / "5.sfs.tmp0123456789abcdef", "interrupted");
    // Compares full paths in a fixed order. It is text order, so 1643.sfs comes before 9.cfs
    // although 9 is the smaller number.
    EXPECT_EQ(LoadingBinary::GetFileSaves("Progress"),
              (std::vector<std::string>{(Private() / "Progress" / "1643.sfs").string(),
                                        (Private() / "Progress" / "9.cfs").string()}));
    EXPECT_TRUE(LoadingBinary::GetFileSaves("Nowhere").empty());
}

TEST_F(StorageLoadingBinary, MissingFilesAndShortRecords) {
    bool called = false;
    EXPECT_FALSE(LoadingBinary::LoadBinary("Progress/none.sfs", [&](binary::Reader&) { called = true; }));
    EXPECT_FALSE(called) << "the loader is not called for a missing file";
    EXPECT_FALSE(LoadingBinary::Remove("Progress/none.sfs"));
    EXPECT_FALSE(LoadingBinary::Exists("Progress/none.sfs"));

    // Four bytes: version 0, a string length of 5, then only two characters. The explicit size is
    // needed because the text starts with a zero byte, and the literal is split because a and b
    // are hex digits that would otherwise join the \x05 escape.
    Put(Private() / "Progress" / "short.sfs", std::string_view("\0\x05" "ab", 4));
    Record record;
    LogCapture log;
    EXPECT_FALSE(LoadingBinary::LoadBinary("Progress/short.sfs", record)) << "a string that runs past the end";
    EXPECT_TRUE(log.Contains("[LoadingBinary] cannot load Progress/short.sfs"));
    // An I64 needs eight bytes and the file has four. The lambda returns nothing, so the failure
    // has to be noticed from the reader's own state.
    EXPECT_FALSE(LoadingBinary::LoadBinary("Progress/short.sfs", [](binary::Reader& r) { r.I64(); }))
        << "a loader that reads past the end fails even when it reports nothing";
    // An exception from a loader must come back as a plain false and not escape to the caller.
    EXPECT_FALSE(LoadingBinary::LoadBinary("Progress/short.sfs", [](binary::Reader&) -> Result<void> {
        throw std::runtime_error("bad record");
    }));

    EXPECT_TRUE(LoadingBinary::Remove("Progress/short.sfs"));
    EXPECT_FALSE(LoadingBinary::Exists("Progress/short.sfs"));
}

TEST_F(StorageLoadingBinary, AFailedSaveLeavesThePreviousRecordWhole) {
    Record good;
    good.Key = "good";
    good.Count = 1;
    ASSERT_TRUE(LoadingBinary::SaveBinary("Progress/7.sfs", good));
    // Taken as raw bytes, so the comparison after the three failed saves would notice even a
    // partial overwrite.
    const std::string before = Get(Private() / "Progress" / "7.sfs");

    LogCapture log;
    // A saver that fails part-way, by result and by exception.
    EXPECT_FALSE(LoadingBinary::SaveBinary("Progress/7.sfs", [](binary::Writer& w) -> Result<void> {
        w.String("half");
        return Error("grid missing");
    }));
    EXPECT_FALSE(LoadingBinary::SaveBinary("Progress/7.sfs", [](binary::Writer& w) {
        w.String("half");
        throw std::runtime_error("out of memory");
    }));
    // A full disk in the middle of the write.
    {
        Record big;
        // The long key makes the record far too big for the small disk limit below, so the save
        // has to break off before it is complete.
        big.Key = std::string(4096, 'x');
        pg::testing::DiskFullAfter full(16);
        EXPECT_FALSE(LoadingBinary::SaveBinary("Progress/7.sfs", big));
    }
    EXPECT_EQ(Get(Private() / "Progress" / "7.sfs"), before);
    EXPECT_EQ(files::ListFiles(Private() / "Progress"), std::vector<std::string>{"7.sfs"}) << "no temporaries left behind";
    // Three saves failed, so at least three lines are expected; the lower bound leaves room for a
    // failure that logs more than one.
    EXPECT_GE(log.Lines().size(), 3u);
}

TEST_F(StorageLoadingBinary, PathsOutsideThePrivateFolderAreRefused) {
    Put(Private() / ".." / "victim.sfs", "keep");
    LogCapture log;
    Record record;
    record.Key = "evil";
    // Starts with an ordinary folder name, yet the two steps up lead from Progress to the private
    // folder and then to its parent, where the victim file lies. Looking only at the start of the
    // name would miss it.
    EXPECT_FALSE(LoadingBinary::SaveBinary("Progress/../../victim.sfs", record));
    EXPECT_FALSE(LoadingBinary::SaveEmpty("/tmp/pixelgem_marker.cfs"));
    EXPECT_FALSE(LoadingBinary::Remove("../victim.sfs"));
    // The file does exist at that place, so false here means the name was refused, not that
    // nothing was found.
    EXPECT_FALSE(LoadingBinary::Exists("../victim.sfs"));
    EXPECT_FALSE(LoadingBinary::LoadBinary("../victim.sfs", record));
    EXPECT_EQ(Get(Private() / ".." / "victim.sfs"), "keep");
    EXPECT_FALSE(fs::exists("/tmp/pixelgem_marker.cfs"));
    EXPECT_TRUE(log.Contains("refused unsafe file name"));
}
