/*
 * Checks the rules that decide which names may become paths, then reads shipped files through
 * LoadingStreaming under those rules. The name checks work on text alone and use plain tests; only
 * the shipped reads need the fixture's folders.
 */
#include "data/storage/LoadingStreaming.h"
#include "data/storage/StoragePaths.h"
#include "StorageFixture.h"

#include "base/Log.h"

using namespace pg;
using StoragePaths = pg::testing::StorageTest;

TEST(StorageNames, OnlyPlainRelativeNamesBecomePaths) {
    struct Case { std::string name; bool safe; };
    // The name with a zero byte is built with its length, 10. Without it the string would end at
    // that byte and become Images/a, a harmless name.
    const Case cases[] = {
        {"servers.bin", true}, {"Pages/page_3.bin", true}, {"Images/1643264137996.png", true},
        {"", false}, {"/etc/passwd", false}, {"../outside", false}, {"Pages/../../x", false},
        {"Pages//x", false}, {"Pages/", false}, {"Images/a\\b.png", false}, {"./x", false},
        {std::string("Images/a\0b", 10), false}, {"Images/line\nbreak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(storage::IsSafeRelativeName(c.name), c.safe) << c.name;
}

TEST(StorageNames, HostileKeysAreRefusedWithALogLine) {
    LogCapture log;
    EXPECT_EQ(storage::FormatKeyFileName("Images/{0}.png", "1643264137996"), "Images/1643264137996.png");
    EXPECT_TRUE(log.Lines().empty());
    // Besides path tricks, the list holds an empty key, one of 200 characters and one that ends in
    // a zero byte, kept by giving the length 2.
    const std::vector<std::string> keys{"../../secrets", "a/b", "..", "", std::string(200, 'k'), std::string("k\0", 2)};
    for (const std::string& key : keys) {
        // Cleared for each key, so that every refusal has to write its own line and cannot pass on
        // an earlier one.
        log.Clear();
        EXPECT_FALSE(storage::FormatKeyFileName("Images/{0}.png", key).has_value()) << key;
        EXPECT_TRUE(log.Contains("refused picture key")) << key;
    }
}

TEST(StorageNames, LeftoverTemporaryFilesAreRecognised) {
    // The ending is .tmp plus sixteen lowercase hex digits. A bare .tmp, or the same digits with
    // capital letters, does not count, so such files are not taken for leftovers.
    EXPECT_TRUE(storage::IsLeftoverTempFile("12.sfs.tmp0123456789abcdef"));
    EXPECT_FALSE(storage::IsLeftoverTempFile("12.sfs"));
    EXPECT_FALSE(storage::IsLeftoverTempFile("12.tmp"));
    EXPECT_FALSE(storage::IsLeftoverTempFile("x.tmp0123456789ABCDEF"));
}

TEST_F(StoragePaths, ShippedReads) {
    Put(Shipped() / "Pages" / "page_1.bin", "shipped");
    EXPECT_EQ(LoadingStreaming::LoadFileString("Pages/page_1.bin"), "shipped");
    EXPECT_FALSE(LoadingStreaming::LoadFileBytes("").has_value());

    // A name that climbs out of the folder is refused even when the file exists there.
    Put(Private() / "outside.txt", "secret");
    LogCapture log;
    EXPECT_FALSE(LoadingStreaming::LoadFileString("../private/outside.txt").has_value());
    EXPECT_TRUE(log.Contains("refused unsafe file name"));
}
