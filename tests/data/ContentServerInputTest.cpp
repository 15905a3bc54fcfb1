// Picture images, the localisation table, the server walk and hostile server input.
#include "ContentFixture.h"

#include "data/content/ContentAddress.h"
#include "data/library/ServersInfo.h"
#include "data/storage/DocumentBytes.h"

using namespace pg;
using namespace pg::testing;

namespace {

const std::string kTutorial = "1643264137996";
const std::string kUnshipped = "1643133600000"; // library picture 99 (page 2)

} // namespace

TEST_F(ContentTest, ImagesComeFromTheDeviceElseFromTheServerAndAreCached) {
    auto data = MakeLoader();
    TexturePtr texture;
    // The callback stores the texture through a reference, and the checks that follow rely on the
    // task having completed when Run returns.
    Run(data->GetImageTask(kTutorial, [&](TexturePtr t) { texture = t; }));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Filter(), TextureFilter::Point);
    EXPECT_EQ(texture->Width(), 25);
    EXPECT_EQ(texture->Height(), 25);
    EXPECT_EQ(server.Hits("/release/images/" + kTutorial + ".png"), 0) << "shipped images are never fetched";

    // Round 0 has to fetch the picture and round 1 has to find the cached file. Resetting the
    // texture each time keeps round 1 from passing on the texture left by round 0.
    for (int round = 0; round < 2; ++round) {
        texture.reset();
        Run(data->GetImageTask(kUnshipped, [&](TexturePtr t) { texture = t; }));
        ASSERT_TRUE(texture) << round;
    }
    EXPECT_EQ(server.Hits("/release/images/" + kUnshipped + ".png"), 1) << "fetched once, then cached";
    EXPECT_TRUE(fs::exists(data->Storage().ImagesPath() / (kUnshipped + ".png")));

    // A picture that is nowhere.
    bool called = false;
    // The texture still holds the picture from the loop, so finding it empty afterwards shows that
    // the callback ran and handed over null. A caller is therefore answered even when there is no
    // picture.
    Run(data->GetImageTask("1999999999999", [&](TexturePtr t) { called = true; texture = t; }));
    EXPECT_TRUE(called);
    EXPECT_FALSE(texture);

    // Saved and removed own pictures.
    auto png = ReadFile(Source() / "content/pictures/tutorial.png");
    EXPECT_TRUE(Run(data->SaveImageAsync("user_1", files::Bytes(png.begin(), png.end()))));
    EXPECT_TRUE(fs::exists(data->Storage().ImagesPath() / "user_1.png"));
    Run(data->RemoveImageAsync("user_1"));
    EXPECT_FALSE(fs::exists(data->Storage().ImagesPath() / "user_1.png"));
    // The key becomes part of a file name, and "../" would lead out of the images folder, so the
    // save reports false even though the bytes are a good picture.
    EXPECT_FALSE(Run(data->SaveImageAsync("../escape", files::Bytes(png.begin(), png.end()))));
}

TEST_F(ContentTest, HostileServerInputIsRefusedAndTheDeviceKeepsItsContent) {
    LogCapture log;
    // A picture whose bytes are no image: not shown, not cached.
    server.Serve("/release/images/1111111111111.png", 200, "\x89PNG garbage", "image/png");
    auto data = MakeLoader();
    TexturePtr texture;
    bool called = false;
    Run(data->GetImageTask("1111111111111", [&](TexturePtr t) { called = true; texture = t; }));
    EXPECT_TRUE(called);
    // The reply has status 200, an image type and the first bytes of a PNG signature, so only
    // decoding the bytes can reveal that it is no picture. That has to happen before the file is
    // cached, or the bad copy would be found on later requests.
    EXPECT_FALSE(texture);
    EXPECT_FALSE(fs::exists(data->Storage().ImagesPath() / "1111111111111.png"));
    EXPECT_TRUE(log.Contains("does not decode"));

    // A key that cannot name a file is never requested.
    Run(data->GetImageTask("../../etc/passwd", [&](TexturePtr t) { texture = t; }));
    EXPECT_FALSE(texture);

    // Pages: one is no JSON, one lists too many pictures, one carries hostile keys.
    std::string many = "[";
    // The loop runs up to and including the limit, which gives one entry too many: with a limit of
    // 10000 the page lists 10001.
    for (std::size_t i = 0; i <= DataManager::kMaxPageItems; ++i) {
        if (i) many += ',';
        many += R"({"key":"1"})";
    }
    many += "]";
    server.Serve("/release/library/page_1.json", 200, "{not json", "application/json");
    server.Serve("/release/library/page_2.json", 200, many, "application/json");
    // Two of the three keys contain a slash and are dropped, while the third stays. Bad entries
    // are removed one by one here, and the rest of the page is still used.
    server.Serve("/release/library/page_202612.json", 200,
                 R"([{"key":"../../escape"},{"key":"a/b"},{"key":"1796083200001","daily":true,"dailydate":"2026-12-01"}])",
                 "application/json");
    std::vector<std::shared_ptr<LibraryInfo>> handed = RequestLibrary(*data);
    // The library is handed over twice: first what the device already has, then the result of the
    // refresh. The later checks read index 1 because only that one reflects the server's pages.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_TRUE(log.Contains("page 1 could not be fetched"));
    EXPECT_TRUE(log.Contains("page 2 lists 10001 pictures"));
    EXPECT_TRUE(log.Contains("dropped 2 pictures whose key cannot name a file"));
    // Page 1 and this month's page come from the shipped copies; page 2 is nowhere; the
    // downloaded month page holds its one good entry.
    std::size_t keys = 0;
    for (const auto& image : handed[1]->Images) {
        EXPECT_TRUE(files::IsSafeFileName(image->Key)) << image->Key;
        ++keys;
    }
    EXPECT_EQ(keys, 100u + 1u);

    // An index that is not a document ends the refresh; the library handed earlier stays.
    server.Serve("/release/library/pages.json", 200, "<html>maintenance</html>", "text/html");
    libraryVersion.Set(0);
    handed = RequestLibrary(*data);
    // One library instead of the two above: a refresh that cannot read its index hands over
    // nothing further.
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(ContentTest, TheServerWalkMovesOnAndKeepsTheServerThatAnswered) {
    test::DroppingServer down;
    test::TestHttpServer second;
    PublishRelease(second);
    const std::string downUrl = down.Url("/");
    // The default address has to be set before the walker is built from this config, and it points
    // at the server that drops its connections so that the walk is forced to move on.
    config.DefaultServerApiUrl = downUrl;

    ServerDataManager walker(config);
    // The dropping server is listed last, yet the order expected below starts with it. This shows
    // that the default address is moved to the front and the list order is not simply followed.
    walker.SetServers({second.BaseUrl(), downUrl});
    EXPECT_EQ(walker.WalkOrder(), (std::vector<std::string>{downUrl, second.BaseUrl()}))
        << "the default address first while no server has answered";
    // The walk tries the dropping server, gets no answer and goes on to the second one. That
    // success makes the second server current and puts it first in the next walk order.
    auto servers = Run(walker.GetServerVersion<ServersInfo>(config.ServerServersSuburl, 0));
    ASSERT_TRUE(servers.Ok());
    EXPECT_EQ(walker.CurrentServer(), second.BaseUrl());
    EXPECT_EQ(walker.WalkOrder(), (std::vector<std::string>{second.BaseUrl(), downUrl}));
    // This request starts at the remembered server, and the single hit below shows that it was
    // answered there.
    auto image = Run(walker.GetServerBinaryFile("images/" + kTutorial + ".png"));
    EXPECT_TRUE(image.Ok());
    EXPECT_EQ(second.Hits("/release/images/" + kTutorial + ".png"), 1);

    // Every server failing is a failure with no data.
    walker.SetServers({downUrl});
    // The only server left in the list drops the connection, so the walk runs out and the caller
    // gets a failed result to check.
    auto missing = Run(walker.GetServerVersion<ServersInfo>("nothing.json", 0));
    EXPECT_FALSE(missing.Ok());
}

TEST_F(ContentTest, TheLocalisationTableIsChosenByVersionAndRefreshedByTheMeta) {
    // The helper returns nothing because the ASSERT macros need a void function. A failed ASSERT
    // leaves only this lambda, not the test that called it.
    auto write = [&](const fs::path& file, std::int64_t version, const std::string& text) {
        LockitInfo table;
        table.Version = version;
        table.Localization["en"]["hello"] = text;
        auto bytes = storage::EncodeDocument(table);
        ASSERT_TRUE(bytes.Ok());
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(files::WriteAtomic(file, *bytes).Ok());
    };
    std::vector<std::shared_ptr<LockitInfo>> tables;
    auto collect = [&](std::shared_ptr<LockitInfo> table) { tables.push_back(table); };

    auto data = MakeLoader();
    // The device holds two tables, version 100 downloaded and version 200 shipped, and the higher
    // version has to win wherever it is stored.
    write(data->Storage().DownloadsPath() / config.LockitFileName, 100, "downloaded");
    write(Shipped() / config.LockitFileName, 200, "shipped");
    server.Serve("/release/lockit/meta.json", 200, R"({"lastupdate":150})", "application/json");
    // The shipped 200 beats the downloaded 100, and the meta's 150 is below 200, so nothing is
    // requested from the table's address and the callback runs once.
    Run(data->GetLockitInfoTask(collect));
    ASSERT_EQ(tables.size(), 1u) << "the shipped table is newer than the meta";
    EXPECT_EQ(tables[0]->Localization["en"]["hello"], "shipped");
    EXPECT_EQ(server.Hits("/release/lockit/"), 0);

    tables.clear();
    server.Serve("/release/lockit/meta.json", 200, R"({"lastupdate":300})", "application/json");
    // Now the meta's 300 is above 200, so the device's table is handed over first and the fetched
    // one follows as a second call.
    Run(data->GetLockitInfoTask(collect));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1]->Version, 300);
    EXPECT_EQ(server.Hits("/release/lockit/"), 1);
    // Reading the download folder again shows that the new table was also saved: version 300 has
    // replaced the 100 written above, so the next start can choose it over the shipped 200.
    auto saved = data->Storage().ReadDownloadedVersion<LockitInfo>(config.LockitFileName);
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved.Value().Version, 300);
    EXPECT_FALSE(saved.Value().Localization.at("en").empty()) << "the published table";
}

// The sub path is resolved against the base, and the path against that result. For "/a/b" with
// "release/", the part after the last slash is dropped, giving "/a/release/", and "x.json" then
// lands inside it. A base folder therefore needs its closing slash to be kept.
TEST(ContentAddress, ResolvesLikeRfc3986) {
    struct Case {
        const char* base;
        const char* sub;
        const char* path;
        const char* expected;
    };
    // The edge rows: a path starting with "//" keeps only the scheme, a full address replaces
    // everything, and "../" steps beyond the root stop there, so four steps up from "/a/b/c" still
    // give "/x".
    const Case cases[] = {
        {"http://cdn.example/", "release/", "library/pages.json", "http://cdn.example/release/library/pages.json"},
        {"http://cdn.example/a/b", "release/", "x.json", "http://cdn.example/a/release/x.json"},
        {"http://cdn.example", "release/", "x.json", "http://cdn.example/release/x.json"},
        {"http://cdn.example/a/", "../r/", "./x.json", "http://cdn.example/r/x.json"},
        {"http://cdn.example/a/", "/abs/", "x.json?v=1", "http://cdn.example/abs/x.json?v=1"},
        {"http://cdn.example/a/", "release/", "//other.example/y", "http://other.example/y"},
        {"http://cdn.example/a/", "release/", "https://mirror.example/z", "https://mirror.example/z"},
        {"http://cdn.example/a/?q", "", "", "http://cdn.example/a/?q"},
        {"http://cdn.example/a/b/c", "../../../../x", "", "http://cdn.example/x"},
    };
    // A refused address is compared as the text "none", so an unexpected refusal shows up as a
    // readable mismatch instead of reading an empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(content::BuildContentAddress(c.base, c.sub, c.path).value_or("none"), c.expected)
            << c.base << " + " << c.sub << " + " << c.path;
    // Without a scheme the base is not an absolute address, so there is nothing to resolve against
    // and no address is returned.
    EXPECT_FALSE(content::BuildContentAddress("cdn.example/", "release/", "x"));
    EXPECT_EQ(content::FormatPath("library/page_{0}.json", "7"), "library/page_7.json");
}

// A picture larger than the game plays is refused from its header, from the server (not cached)
// and from the download folder alike; the largest playable size is taken.
TEST_F(ContentTest, PicturesLargerThanPlayableAreRefusedFromTheirHeader) {
    // The string is built from the byte range, so zero bytes inside the PNG are kept and do not
    // cut the body short.
    auto png = [](int w, int h) {
        auto bytes = image::EncodePng(Image(w, h, {10, 20, 30, 255}), image::PngFormat::Rgb);
        return std::string(bytes->begin(), bytes->end());
    };
    // The limit is 256 on each side, inclusive. The 257 by 1 picture has only 257 pixels, far
    // fewer than the 65536 of the accepted 256 by 256, so it is the side length that is checked
    // and not the area.
    struct Case {
        const char* Key;
        int Width, Height;
        bool Shown;
    } cases[] = {{"1111111111111", 300, 300, false}, {"1111111111112", 257, 1, false},
                 {"1111111111113", 256, 256, true}, {"1111111111114", 1, 256, true}};
    auto data = MakeLoader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // A fresh capture for each case keeps a refusal logged for an earlier picture from
        // satisfying the check for this one.
        LogCapture log;
        server.Serve("/release/images/" + std::string(c.Key) + ".png", 200, png(c.Width, c.Height), "image/png");
        TexturePtr texture;
        Run(data->GetImageTask(c.Key, [&](TexturePtr t) { texture = t; }));
        EXPECT_EQ(bool(texture), c.Shown);
        // Shown and cached go together: a refused picture leaves no file behind, and an accepted
        // one does.
        EXPECT_EQ(fs::exists(data->Storage().ImagesPath() / (std::string(c.Key) + ".png")), c.Shown);
        if (!c.Shown) {
            EXPECT_TRUE(log.Contains("is not a playable picture"));
        }
    }
    // Already in the download folder (an earlier version kept it): refused as well.
    LogCapture log;
    const std::string kept = "1111111111115";
    std::string big = png(300, 300);
    // The file is written straight into the images folder, past the check made on download, so the
    // refusal has to come from the path that reads local pictures.
    ASSERT_TRUE(files::WriteAtomic(data->Storage().ImagesPath() / (kept + ".png"), files::Bytes(big.begin(), big.end())).Ok());
    TexturePtr texture;
    Run(data->GetImageTask(kept, [&](TexturePtr t) { texture = t; }));
    EXPECT_FALSE(texture);
    EXPECT_TRUE(log.Contains("is not a playable picture"));
}

// A JSON error body where a document should be: the server list and the localisation table the
// device has stay, and the bad answer is neither handed over nor saved.
TEST_F(ContentTest, AJsonErrorBodyNeverReplacesTheServerListOrTheTable) {
    // This is a well-formed JSON object that merely lacks the expected fields, so parsing alone
    // does not reject it; the content has to be checked too.
    const std::string error = R"({"message":"Not Found"})";
    auto data = MakeLoader();
    // The loader refreshes its server list by itself. Waiting for that to finish ensures that a
    // good list has been saved before it is read as the baseline.
    PumpUntil([&] { return data->ServersUpdated(); });
    auto good = data->Storage().ReadDownloadedVersion<ServersInfo>(config.ServersFileName);
    ASSERT_TRUE(good.Ok());
    ASSERT_FALSE(good.Value().Servers.empty());

    // Three ways of carrying no servers: the field is missing, it is an empty list, or it is null.
    // Each has to leave the saved list equal to the baseline.
    for (const std::string& body : {error, std::string(R"({"servers":[]})"), std::string(R"({"servers":null})")}) {
        SCOPED_TRACE(body);
        server.Serve("/release/servers.json", 200, body, "application/json");
        auto again = MakeLoader();
        Run(again->UpdateServers());
        auto kept = again->Storage().ReadDownloadedVersion<ServersInfo>(config.ServersFileName);
        ASSERT_TRUE(kept.Ok());
        EXPECT_EQ(kept.Value().Servers, good.Value().Servers);
    }

    // The table: a newer meta, then an error body for the table itself.
    std::vector<std::shared_ptr<LockitInfo>> tables;
    // The huge timestamp is above the version of the device's table, so the loader does try to
    // download and meets the error body. With a lower value the test would pass without any
    // download.
    server.Serve("/release/lockit/meta.json", 200, R"({"lastupdate":9999999999999})", "application/json");
    server.Serve("/release/lockit/", 200, error, "application/json");
    server.Serve("/release/lockit/index.html", 200, error, "application/json");
    Run(data->GetLockitInfoTask([&](std::shared_ptr<LockitInfo> table) { tables.push_back(table); }));
    // The failed download adds no second call; the one table handed over is the device's own, and
    // it still has its texts.
    ASSERT_EQ(tables.size(), 1u) << "only the device's table";
    EXPECT_FALSE(tables[0]->Localization.empty());
    EXPECT_FALSE(data->Storage().ReadDownloadedVersion<LockitInfo>(config.LockitFileName).Ok())
        << "nothing saved over the shipped table";
}

// A page whose entries are none of them readable is a failed page: the library keeps the page's
// pictures, the index keeps its old timestamp (so it is asked for again), and the count is logged.
TEST_F(ContentTest, APageOfUnreadableEntriesIsAFailedPage) {
    // A first run against the intact release stores the index and page 1 on the device, giving the
    // later run something to keep.
    RequestLibrary(*MakeLoader());
    auto index = ReadFile(Release() / "library/pages.json");
    LibraryPagesInfo pages;
    ASSERT_TRUE(pages.Parse(index));
    LibraryPageInfo first = *pages.Find("1");
    const std::int64_t before = first.Timestamp;
    // The raised timestamp makes page 1 look newer than the stored copy, so the next run asks for
    // it again. The value from before is remembered for the last check.
    first.Timestamp += 1000;
    pages.Set("1", first);
    std::string junk = "[";
    // Each round adds five entries: a number, a text, a null, an array and an object whose key is
    // not a text. Twenty rounds give 100 entries, of which 80 are not objects at all; the other 20
    // are objects but have no usable key.
    for (int i = 0; i < 20; ++i) junk += std::string(i ? "," : "") + R"(1,"x",null,[],{"key":{}})";
    junk += "]";
    server.Serve("/release/library/pages.json", 200, pages.ToJson(), "application/json");
    server.Serve("/release/library/page_1.json", 200, junk, "application/json");

    LogCapture log;
    auto data = MakeLoader();
    auto handed = RequestLibrary(*data);
    ASSERT_EQ(handed.size(), 2u);
    // Equal counts before and after the refresh show that the refused page did not empty the
    // library.
    EXPECT_EQ(handed[1]->Images.size(), handed[0]->Images.size()) << "page 1's pictures are still there";
    EXPECT_TRUE(log.Contains("page 1: dropped 80 entries that are not pictures"));
    EXPECT_TRUE(log.Contains("page 1 has no readable picture in its 100 entries; refused"));
    auto kept = data->Storage().ReadDownloadedVersion<LibraryPagesInfo>(config.PagesFileName);
    ASSERT_TRUE(kept.Ok());
    // Had the new timestamp been saved, page 1 would look up to date and its good content would
    // not be asked for again.
    EXPECT_EQ(kept.Value().Find("1")->Timestamp, before);
}
