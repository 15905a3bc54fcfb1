// The release folder content-build writes, and the static server that publishes it.
#include "ContentFixture.h"

#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"

#include <chrono>
#include <csignal>
#include <thread>

using namespace pg;
using namespace pg::testing;

namespace {

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Tree(const fs::path& root) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            lines.push_back(fs::relative(entry.path(), root).generic_string() + " " +
                            std::to_string(std::hash<std::string>{}(Text(entry.path()))));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

} // namespace

TEST_F(ContentTest, TheReleaseHoldsGrowingKeysAndRebuildsTheSame) {
    LibraryPagesInfo index;
    ASSERT_TRUE(index.Parse(ReadFile(Release() / "library/pages.json")));
    ASSERT_EQ(index.Pages.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& [id, page] : index.Pages) {
        LibraryPageImageList list;
        ASSERT_TRUE(list.Parse(ReadFile(Release() / ("library/page_" + id + ".json")))) << id;
        EXPECT_EQ(page.ItemsCount, std::int32_t(list.Items.size()));
        for (const auto& item : list.Items) {
            EXPECT_EQ(item->Key.size(), 13u);
            EXPECT_LE(item->Modified, page.Timestamp);
            EXPECT_TRUE(fs::exists(Release() / ("images/" + item->Key + ".png"))) << item->Key;
            if (!item->daily) keys.push_back(item->Key);
            else EXPECT_TRUE(item->dailyDate.starts_with("2026-12-")) << item->dailyDate;
        }
    }
    ASSERT_EQ(keys.size(), std::size_t(kLibraryPictures + 1));
    EXPECT_EQ(keys[0], "1643264137996") << "the tutorial leads page 1";
    EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end())) << "keys grow in publication order";

    // The same sources give the same files.
    fs::path again = buildRoot / "again";
    std::string command = std::string(PIXELGEM_TOOL_PATH) + " content-build " + (buildRoot / "pictures").string() + " " +
                          again.string() + " --config " + (Source() / "assets/config/game_config.json").string() +
                          " --server http://127.0.0.1:9/ > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Tree(again), Tree(Release()));
}

TEST_F(ContentTest, ServeAnswersTheReleaseAndRefusesPathsOutsideIt) {
    // A port that is free now (the test server's neighbour search is left to the system).
    int port = 0;
    {
        test::TestHttpServer probe;
        port = probe.Port();
    }
    std::string command = std::string(PIXELGEM_TOOL_PATH) + " serve " + Release().string() + " --port " +
                          std::to_string(port) + " > /dev/null 2>&1 & echo $!";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    int pid = 0;
    ASSERT_EQ(std::fscanf(pipe, "%d", &pid), 1);
    ::pclose(pipe);
    struct StopServer {
        int pid;
        ~StopServer() { ::kill(pid, SIGTERM); }
    } stop{pid};
    httplib::Client client("127.0.0.1", port);
    int status = 0;
    std::string body;
    for (int i = 0; i < 300 && status == 0; ++i) {
        if (auto index = client.Get("/release/library/pages.json")) {
            status = index->status;
            body = index->body;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, ReadFile(Release() / "library/pages.json"));
    auto table = client.Get("/release/lockit/");
    ASSERT_TRUE(table);
    EXPECT_NE(table->body.find("\"localization\""), std::string::npos) << "the folder address gives the table";
    auto png = client.Get("/release/images/1643264137996.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    for (const char* escape : {"/release/../ContentFixture.h", "/release/%2e%2e/x", "/..%2f..%2fetc/passwd"}) {
        auto refused = client.Get(escape);
        ASSERT_TRUE(refused) << escape;
        EXPECT_GE(refused->status, 400) << escape;
    }
}
