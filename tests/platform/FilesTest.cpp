/*
 * Exercises the file helpers on real files in temporary folders, one folder for each test. Writes
 * must either replace or extend a file completely or leave it as it was, without temporary files
 * behind them. Reads must refuse missing, oversized and special files with an error. The full-disk
 * test imitates a lack of space with a limit on file size that lasts for one block, then checks
 * that writing works again after it.
 */
#include "base/Log.h"
#include "platform/Files.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace pg;

namespace {
// The folder is removed but not created, so a test also shows that WriteAtomic makes missing
// parent folders. Tests that place something there by other means create it themselves.
fs::path TempFolder(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_files_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}
} // namespace

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
    fs::path dir = TempFolder("atomic");
    fs::path file = dir / "sub" / "record.sfs";
    ASSERT_TRUE(files::WriteAtomic(file, std::string_view("first version")).Ok());
    ASSERT_TRUE(files::WriteAtomic(file, std::string_view("second")).Ok());
    auto text = files::ReadText(file);
    ASSERT_TRUE(text.Ok());
    EXPECT_EQ(*text, "second");
    // Comparing the complete listing, rather than looking for one name, is what reveals a
    // temporary file left beside the record.
    EXPECT_EQ(files::ListFiles(file.parent_path()), std::vector<std::string>{"record.sfs"});
    fs::remove_all(dir);
}

TEST(Files, FailedWriteKeepsThePreviousFile) {
    fs::path dir = TempFolder("failed");
    fs::path file = dir / "keep.bin";
    ASSERT_TRUE(files::WriteAtomic(file, std::string_view("good")).Ok());
    // A folder in the way of the rename makes the replace fail after the temp file was written.
    fs::path blocked = dir / "blocked";
    // The inner folder keeps the target from being empty. Replacing an empty folder might be
    // possible by some means, but a folder with contents cannot be renamed over.
    fs::create_directories(blocked / "inner");
    EXPECT_FALSE(files::WriteAtomic(blocked, std::string_view("bad")).Ok());
    EXPECT_EQ(*files::ReadText(file), "good");
    EXPECT_EQ(files::ListFiles(dir), std::vector<std::string>{"keep.bin"});
    fs::remove_all(dir);
}

TEST(Files, ReadingRefusesMissingAndOversizedFiles) {
    fs::path dir = TempFolder("read");
    EXPECT_FALSE(files::ReadAll(dir / "missing").Ok());
    ASSERT_TRUE(files::WriteAtomic(dir / "big", std::string_view("0123456789")).Ok());
    // The limit is inclusive: the file has ten bytes, so 5 refuses it and 10 still reads it.
    EXPECT_FALSE(files::ReadAll(dir / "big", 5).Ok());
    EXPECT_TRUE(files::ReadAll(dir / "big", 10).Ok());
    fs::remove_all(dir);
}

TEST(Files, ReadingRefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
    fs::path dir = TempFolder("special");
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A pipe nobody writes to would block an ordinary open for ever.
    for (const fs::path& path : {dir / "pipe", dir}) {
        SCOPED_TRACE(path.string());
        auto read = files::ReadAll(path);
        ASSERT_FALSE(read.Ok());
        EXPECT_NE(read.Message().find("not a regular file"), std::string::npos) << read.Message();
    }
    EXPECT_FALSE(files::IsRegularFile(dir / "pipe"));
    fs::remove_all(dir);
}

TEST(Files, SafeFileNames) {
    struct Case { std::string name; bool safe; };
    // A length is passed for the name with a zero byte, since the text would otherwise end at "a"
    // and be accepted. The longest accepted name has 128 characters. Three dots are an ordinary
    // name; only one and two have a special meaning.
    const Case cases[] = {
        {"1643264137996", true}, {"photo_1.png", true}, {"", false}, {".", false}, {"..", false},
        {"a/b", false}, {"..\\x", false}, {std::string("a\0b", 3), false}, {"tab\there", false},
        {std::string(128, 'k'), true}, {std::string(129, 'k'), false}, {"...", true},
    };
    for (const auto& c : cases) EXPECT_EQ(files::IsSafeFileName(c.name), c.safe) << c.name;
}

// A full disk: every write fails, nothing already there changes (not even half an appended line),
// and the storage being full is said once however many writes meet it.
TEST(Files, WritesOnAFullDiskFailWholeAndSaySoOnce) {
    fs::path dir = TempFolder("full");
    fs::path record = dir / "record.sfs";
    fs::path events = dir / "events.jsonl";
    ASSERT_TRUE(files::WriteAtomic(record, std::string_view("saved progress")).Ok());
    ASSERT_TRUE(files::AppendLine(events, "{\"n\":1}").Ok());

    // The notice is remembered for the whole process. Without this reset an earlier test that met
    // a full disk would have used it up, and the count below would be 0.
    files::ForgetStorageFullNotice();
    LogCapture log;
    {
        // The event file already holds 8 bytes with its newline, so a limit of 12 leaves room for
        // just a part of the next line. That makes the append fail midway, where the partial text
        // has to be taken back.
        pg::testing::FileSizeLimit full(12);
        EXPECT_FALSE(files::AppendLine(events, "{\"n\":2,\"long\":\"enough to cross the limit\"}").Ok());
        EXPECT_FALSE(files::WriteAtomic(record, std::string_view("newer progress, longer than the limit")).Ok());
        EXPECT_FALSE(files::AppendLine(events, "{\"n\":3,\"long\":\"enough to cross the limit\"}").Ok());
    }
    EXPECT_EQ(*files::ReadText(record), "saved progress");
    EXPECT_EQ(*files::ReadText(events), "{\"n\":1}\n");
    EXPECT_EQ(files::ListFiles(dir).size(), 2u); // no temporary file left
    int said = 0;
    for (const auto& line : log.Lines()) said += line.find("storage is full") != std::string::npos;
    EXPECT_EQ(said, 1);

    // The limit ended with the block above. This line brings the file to 16 bytes, past the old
    // limit, and must follow the first one directly, with no remains of the failed appends between
    // them.
    ASSERT_TRUE(files::AppendLine(events, "{\"n\":4}").Ok());
    EXPECT_EQ(*files::ReadText(events), "{\"n\":1}\n{\"n\":4}\n");
    fs::remove_all(dir);
}
