/*
 * Stores versioned documents as encoded graphs and reads them back through StorageManager,
 * checking which tier answers and which failures are logged. Tests place documents straight into
 * the download or shipped folder, then ask for the local, downloaded or shipped version.
 * Task-returning calls go through the fixture's Run helper, while WriteVersion gives its result at
 * once. Failed writes are judged by comparing the file on disk with the bytes of the last good
 * save.
 */
#include "data/library/LibraryInfo.h"
#include "data/library/ServersInfo.h"
#include "data/storage/StorageManager.h"
#include "StorageFixture.h"

#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

// A document that cannot be turned into a graph.
struct Unwritable : IVersionedData {
    bool Parse(std::string_view) override { return false; }
    // The text matters: the save test compares it with the message WriteVersion returns, to show
    // that the encoding error reaches the caller unchanged.
    Result<nrbf::Graph> ToGraph() const { return Error("no graph for this document"); }
    static Result<Unwritable> FromGraph(const nrbf::Graph&) { return Error("no document for this graph"); }
};

class StorageDocuments : public pg::testing::StorageTest {
protected:
    // Drives the task to its end and moves the result out, so each task can be passed in only
    // once. The check is an EXPECT because the ASSERT macros return without a value and do not
    // compile in a function that returns T.
    template <class T>
    T Run(Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task, scheduler_, clock_));
        return std::move(task).Result();
    }

    static ServersInfo Servers(std::int64_t version, std::string address) {
        ServersInfo info;
        info.Version = version;
        info.Servers = {std::move(address)};
        return info;
    }
    // Writes without going through StorageManager, which lets a test fill the shipped folder as
    // well as the downloads. A failed ASSERT here leaves only this helper; the calling test goes
    // on.
    static void PutDocument(const fs::path& path, const ServersInfo& info) {
        auto bytes = storage::EncodeDocument(info);
        ASSERT_TRUE(bytes.Ok());
        ASSERT_TRUE(files::WriteAtomic(path, *bytes).Ok());
    }

    Scheduler scheduler_;
    ManualClock clock_;
};

} // namespace

TEST_F(StorageDocuments, TheDownloadedCopyWinsWhateverItsVersion) {
    StorageManager storage;
    // The download gets the lower version, 5 against 9, so a lookup that picked the newest
    // document would return the shipped one and fail.
    PutDocument(storage.DownloadsPath() / "servers.bin", Servers(5, "https://downloaded/"));
    PutDocument(Shipped() / "servers.bin", Servers(9, "https://shipped/"));

    auto local = storage.GetLocalVersion<ServersInfo>("servers.bin");
    Result<ServersInfo> result = Run(local);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.Value().Version, 5);
    EXPECT_EQ(result.Value().Servers[0], "https://downloaded/");

    // Reading the shipped tier alone proves that the version 9 document was there and readable, so
    // the download won by its place and not for lack of a rival.
    auto shipped = storage.GetEmbeddedVersion<ServersInfo>("servers.bin");
    EXPECT_EQ(Run(shipped).Value().Version, 9);
}

TEST_F(StorageDocuments, ACorruptDownloadFallsBackQuietlyButIsLoggedWhenReadAlone) {
    StorageManager storage;
    Put(storage.DownloadsPath() / "servers.bin", "<html>not a graph</html>");
    PutDocument(Shipped() / "servers.bin", Servers(9, "https://shipped/"));

    LogCapture log;
    auto local = storage.GetLocalVersion<ServersInfo>("servers.bin");
    EXPECT_EQ(Run(local).Value().Version, 9);
    EXPECT_TRUE(log.Lines().empty());

    auto downloaded = storage.GetDownloadedVersion<ServersInfo>("servers.bin");
    EXPECT_FALSE(Run(downloaded).Ok());
    // The capture also covers the earlier local lookup, so exactly one line means the fallback was
    // silent and only the direct read reported the bad file.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("[StorageManager] "));
}

TEST_F(StorageDocuments, ADocumentOfAnotherClassIsADecodeFailure) {
    StorageManager storage;
    LibraryInfo library;
    // The bytes written below are a well-formed graph, but of a LibraryInfo. That tests the class
    // check, not the parsing that the HTML text above fails.
    library.Images.push_back(std::make_shared<ImageInfo>());
    auto bytes = storage::EncodeDocument(library);
    ASSERT_TRUE(bytes.Ok());
    ASSERT_TRUE(files::WriteAtomic(storage.DownloadsPath() / "servers.bin", *bytes).Ok());

    LogCapture log;
    auto local = storage.GetLocalVersion<ServersInfo>("servers.bin");
    EXPECT_FALSE(Run(local).Ok()) << "neither tier holds a server list";
    // The local lookup skips the unusable download without a line, as in the fallback test, and
    // then finds no shipped copy, which accounts for the one line.
    EXPECT_EQ(log.Lines().size(), 1u) << "only the missing shipped copy is logged";

    auto missing = storage.GetDownloadedVersion<ServersInfo>("nothing.bin");
    // Drops the line counted above, so that the empty log speaks for the missing download alone.
    log.Clear();
    EXPECT_FALSE(Run(missing).Ok());
    EXPECT_TRUE(log.Lines().empty()) << "a missing download is not logged";
}

TEST_F(StorageDocuments, SavedDocumentsReadBackAndAFailedSaveKeepsTheOldCopy) {
    StorageManager storage;
    LibraryInfo library;
    library.Version = 3;
    for (int i = 0; i < 50; ++i) {
        auto e = std::make_shared<ImageInfo>();
        // Gives the fifty images distinct keys, from 1000 to 1049.
        e->Key = std::to_string(1000 + i);
        library.Images.push_back(e);
    }
    auto save = storage.SaveVersion("library.bin", library);
    ASSERT_TRUE(Run(save).Ok());
    // These bytes are the reference for the failures that follow: a full disk, and a document that
    // cannot be encoded.
    const std::string good = Get(storage.DownloadsPath() / "library.bin");

    auto read = storage.GetDownloadedVersion<LibraryInfo>("library.bin");
    Result<LibraryInfo> back = Run(read);
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.Value().Version, 3);
    EXPECT_EQ(back.Value().Images.size(), 50u);

    // Shrinking the library makes its encoding differ from the saved one. Without a change, a
    // write that wrongly succeeded would leave identical bytes and go unnoticed.
    library.Images.resize(10);
    LogCapture log;
    {
        pg::testing::DiskFullAfter full(64);
        EXPECT_FALSE(storage.WriteVersion("library.bin", library).Ok());
    }
    EXPECT_EQ(Get(storage.DownloadsPath() / "library.bin"), good);
    // Only files are listed, so the Pages folder created beside the library does not appear, while
    // a leftover temporary would.
    EXPECT_EQ(files::ListFiles(storage.DownloadsPath()), std::vector<std::string>{"library.bin"});

    EXPECT_FALSE(storage.WriteVersion("../library.bin", library).Ok());
    EXPECT_FALSE(fs::exists(Private() / "library.bin"));

    // A document that cannot be encoded is a failed write, and the copy there stays.
    auto unwritable = storage.WriteVersion("library.bin", Unwritable{});
    ASSERT_FALSE(unwritable.Ok());
    EXPECT_EQ(unwritable.Message(), "no graph for this document");
    EXPECT_EQ(Get(storage.DownloadsPath() / "library.bin"), good);
}

TEST_F(StorageDocuments, ACachedLibraryCanBeLookedIntoWithTheTool) {
    StorageManager storage;
    LibraryInfo library;
    auto e = std::make_shared<ImageInfo>();
    e->Key = "1643264137996";
    library.Images.push_back(e);
    ASSERT_TRUE(storage.WriteVersion("library.bin", library).Ok());
    // The tool runs as a separate process on the file from disk, so the test covers the stored
    // format and not just this process's own decoder. The quotes keep a path with spaces together
    // as one shell argument.
    std::string command = std::string(PIXELGEM_TOOL_PATH) + " decode '" + (storage.DownloadsPath() / "library.bin").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The output has been read to its end before this call, so the child is not left blocked on a
    // full pipe. Zero means that the tool ended normally with exit code 0.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_NE(out.find("\"pixelgem.LibraryInfo\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"1643264137996\""), std::string::npos) << out;
}
