// The library refresh against a real local server publishing a release made by content-build.
#include "ContentFixture.h"

#include "data/library/LibraryPagesInfo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace pg;
using namespace pg::testing;

namespace {

// Collects in display order, so a comparison with a list checks the order of the marked pictures
// too.
std::vector<std::string> NewKeys(const LibraryInfo& library) {
    std::vector<std::string> keys;
    for (const auto& image : library.Images)
        if (image->NewImage) keys.push_back(image->Key);
    return keys;
}

// Library keys count milliseconds from the start of 2022 (UTC), six hours apart: 0 gives
// 1640995200000 and 149 gives 1644213600000. The cast comes first because from i = 100 the product
// no longer fits in a signed 32-bit int.
std::string LibraryKey(int i) { return std::to_string(1640995200000 + std::int64_t(i) * 6 * 3600 * 1000); }

} // namespace

TEST_F(ContentTest, FirstStartDownloadsEveryPageAndALaterStartNone) {
    const int libraryCount = kLibraryPictures + 1; // and the tutorial
    {
        // The block destroys this loader before the next is made, so the later start has only the
        // stored files and preferences to go on.
        auto data = MakeLoader();
        auto handed = RequestLibrary(*data);
        ASSERT_EQ(handed.size(), 2u) << "the shipped library, then the refreshed one";
        EXPECT_EQ(handed[0]->Images.size(), 100u + 31u) << "shipped: the first page and this month's daily page";
        EXPECT_EQ(handed[1]->Images.size(), std::size_t(libraryCount + 31));
        for (const char* id : {"1", "2", "202612"}) EXPECT_EQ(PageHits(server, id), 1) << id;
        EXPECT_EQ(libraryVersion.Value(), 1);
        EXPECT_TRUE(packActive.Value());
        // The shipped index's version is page 1's timestamp (the tutorial's key): of the pictures
        // newer than that, the five newest in display order are new.
        EXPECT_EQ(NewKeys(*handed[1]), (std::vector<std::string>{LibraryKey(149), LibraryKey(148), LibraryKey(147),
                                                                 LibraryKey(146), LibraryKey(145)}));
        // The keys have 13 digits each, so comparing them as text gives their order in time,
        // newest first.
        EXPECT_TRUE(std::is_sorted(handed[1]->Images.begin(), handed[1]->Images.end(),
                                   [](const auto& a, const auto& b) { return a->Key > b->Key; }));
    }
    // Cleared so that the last check shows a start without a refresh sets it too.
    packActive.Set(false);
    {
        auto data = MakeLoader();
        auto handed = RequestLibrary(*data);
        ASSERT_EQ(handed.size(), 1u) << "only the cached library";
        EXPECT_EQ(handed[0]->Images.size(), std::size_t(libraryCount + 31));
        EXPECT_EQ(NewKeys(*handed[0]).size(), 5u) << "the cached library keeps its marks";
        for (const char* id : {"1", "2", "202612"}) EXPECT_EQ(PageHits(server, id), 1) << id;
        // The index is asked for once at each start; finding it unchanged is what spares the
        // pages.
        EXPECT_EQ(server.Hits("/release/library/pages.json"), 2);
        EXPECT_TRUE(packActive.Value());
    }
}

TEST_F(ContentTest, AnAddedPageDownloadsAloneAndItsPicturesAreNew) {
    RequestLibrary(*MakeLoader());

    // Publish page 3 with three newer pictures; the first is on the pre-order list.
    auto index = ReadFile(Release() / "library/pages.json");
    LibraryPagesInfo pages;
    ASSERT_TRUE(pages.Parse(index));
    pages.Set("3", {.PageIndex = 3, .Timestamp = 1700000000003, .ItemsCount = 3});
    server.Serve("/release/library/pages.json", 200, pages.ToJson(), "application/json");
    server.Serve("/release/library/page_3.json", 200,
                 R"([{"key":"1700000000001","level":"easy","modified":1700000000001},
                     {"key":"1700000000002","level":"midi","modified":1700000000002},
                     {"key":"1700000000003","level":"hard","modified":1700000000003}])",
                 "application/json");
    preorder = {"1700000000003"};

    auto handed = RequestLibrary(*MakeLoader());
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(PageHits(server, "3"), 1);
    for (const char* id : {"1", "2", "202612"}) EXPECT_EQ(PageHits(server, id), 1) << "unchanged page " << id;
    EXPECT_EQ(handed[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31 + 3));
    // The first refresh remembered the first library picture (never a daily one, whose key is a
    // future date) as the pre-order key: pictures published since then stay above the block.
    ASSERT_TRUE(preorderKey.Exists());
    std::vector<std::string> library;
    for (const auto& image : handed[1]->Images) {
        EXPECT_FALSE(image->daily && image->Key == preorderKey.Value()) << image->Key;
        if (!image->daily) library.push_back(image->Key);
    }
    auto at = [&](const std::string& key) { return std::find(library.begin(), library.end(), key) - library.begin(); };
    EXPECT_LT(at("1700000000002"), at("1700000000003"));
    EXPECT_LT(at("1700000000001"), at("1700000000003"));
    EXPECT_LT(at("1700000000003"), std::ptrdiff_t(library.size()));
    EXPECT_EQ(NewKeys(*handed[1]), (std::vector<std::string>{"1700000000002", "1700000000001"}))
        << "newer than the previous visit and not pre-ordered";
}

TEST_F(ContentTest, OfflineTheShippedLibraryIsHandedOverOnce) {
    test::DroppingServer offline;
    // Set before MakeLoader, so the loader starts with the address that drops its connections.
    config.DefaultServerApiUrl = offline.Url("/");
    auto data = MakeLoader();
    auto handed = RequestLibrary(*data);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->Images.size(), 131u);
    EXPECT_EQ(libraryVersion.Value(), 0) << "no refresh happened";
    EXPECT_FALSE(packActive.Exists());

    std::vector<std::shared_ptr<LockitInfo>> tables;
    // The text table behaves like the library: offline, one table is handed over and the task
    // still succeeds, as Run checks.
    Run(data->GetLockitInfoTask([&](auto table) { tables.push_back(table); }));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_FALSE(tables[0]->Localization["en"].empty());
}

TEST(ContentNewPictures, MarksAtMostFiveSkippingPreorderedOnes) {
    // Eight pictures newer than the previous visit (version 100), two of them pre-ordered and
    // first in display order, then an old one.
    ImageList images;
    for (int modified : {200, 199, 198, 197, 196, 195, 194, 193, 50}) {
        auto image = std::make_shared<ImageInfo>();
        image->Key = std::to_string(modified);
        image->Modified = modified;
        image->NewImage = true; // as loaded
        images.push_back(image);
    }
    auto flags = [&] {
        std::string out;
        for (const auto& image : images) out += image->NewImage ? '1' : '0';
        return out;
    };
    // The walk clears 200 and 199, counts 198 to 194 as the five, and stops. 193 and 50 keep the
    // mark they were loaded with, though 50 is older than version 100.
    DataManager::MarkNewPictures(images, 100, {"200", "199"});
    EXPECT_EQ(flags(), "001111111") << "two pre-ordered set not new, five marked, the walk stops at the fifth";

    for (auto& image : images) image->NewImage = true;
    // A version of 0 differs from having none: here the loaded marks are cleared, below they are
    // kept.
    DataManager::MarkNewPictures(images, 0, {});
    EXPECT_EQ(flags(), "000000000") << "a previous version of 0 marks nothing";

    for (auto& image : images) image->NewImage = true;
    DataManager::MarkNewPictures(images, std::nullopt, {});
    EXPECT_EQ(flags(), "111111111") << "without a previous index nothing is touched";
}

TEST_F(ContentTest, APageTheServerFailedIsAskedForAgainAtTheNextRefresh) {
    const std::string page2 = ReadFile(Release() / "library/page_2.json");
    // One failed page must not stop the refresh: a second library is still handed over, with fewer
    // than the full 182 pictures.
    server.Serve("/release/library/page_2.json", 500, "<html>busy</html>", "text/html");
    auto first = RequestLibrary(*MakeLoader());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(PageHits(server, "2"), 1);
    EXPECT_LT(first[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31)) << "without the failed page";

    server.Serve("/release/library/page_2.json", 200, page2, "application/json");
    auto second = RequestLibrary(*MakeLoader());
    // Page 2 is fetched again although the published index hasn't changed since the first start;
    // the other pages keep their single request.
    EXPECT_EQ(PageHits(server, "2"), 2) << "the index kept must not claim the page that never arrived";
    for (const char* id : {"1", "202612"}) EXPECT_EQ(PageHits(server, id), 1) << "unchanged page " << id;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31));
}

TEST_F(ContentTest, PagesAreFetchedSeveralAtATimeAndTheLibraryKeepsTheIndexOrder) {
    // Each page answers after a pause; the refresh must not wait for one before asking for the
    // next, and the library it builds is the one a page-by-page refresh builds.
    std::atomic<int> inFlight{0}, most{0};
    for (const char* id : {"1", "2", "202612"}) {
        std::string body = ReadFile(Release() / "library" / ("page_" + std::string(id) + ".json"));
        server.Route("/release/library/page_" + std::string(id) + ".json",
                     [&inFlight, &most, body](const httplib::Request&, httplib::Response& response) {
                         const int now = ++inFlight;
                         int seen = most.load();
                         while (now > seen && !most.compare_exchange_weak(seen, now)) {
                         }
                         std::this_thread::sleep_for(std::chrono::milliseconds(300));
                         --inFlight;
                         response.status = 200;
                         response.set_content(body, "application/json");
                     });
    }
    auto data = MakeLoader();
    auto handed = RequestLibrary(*data);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(most.load(), 3) << "the three pages were asked for together";
    EXPECT_EQ(handed[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31));
    EXPECT_TRUE(std::is_sorted(handed[1]->Images.begin(), handed[1]->Images.end(),
                               [](const auto& a, const auto& b) { return a->Key > b->Key; }));
    for (const char* id : {"1", "2", "202612"}) {
        EXPECT_EQ(PageHits(server, id), 1) << id;
        EXPECT_TRUE(fs::exists(Private() / "Downloads" / "Pages" / ("page_" + std::string(id) + ".json"))) << id;
    }
}

TEST_F(ContentTest, ThisMonthsDailyPageAndTodaysImageComeBeforeTheRestOfTheLibrary) {
    // On 5 December 2026, with today's image not shipped, the library's pages answer only once
    // today's image has been asked for (or after 3 s): the refresh must take December's daily
    // page first and ask for today's image while the other pages are still on their way.
    const DateTime today = DateTime::FromParts(2026, 12, 5, 9, 30);
    LibraryPageImageList december;
    ASSERT_TRUE(december.Parse(ReadFile(Release() / "library" / "page_202612.json")));
    const std::string key = DataManager::TodaysPicture(december, today);
    ASSERT_FALSE(key.empty());
    fs::remove(Shipped() / "Images" / (key + ".png"));
    std::atomic<bool> imageAsked{false}, askedFirst{false};
    std::atomic<int> pagesAnswered{0};
    for (const char* id : {"1", "2"}) {
        std::string body = ReadFile(Release() / "library" / ("page_" + std::string(id) + ".json"));
        server.Route("/release/library/page_" + std::string(id) + ".json",
                     [&imageAsked, &pagesAnswered, body](const httplib::Request&, httplib::Response& response) {
                         for (int i = 0; i < 300 && !imageAsked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                         ++pagesAnswered;
                         response.status = 200;
                         response.set_content(body, "application/json");
                     });
    }
    const std::string image = ReadFile(Release() / "images" / (key + ".png"));
    server.Route("/release/images/" + key + ".png",
                 [&imageAsked, &askedFirst, &pagesAnswered, image](const httplib::Request&, httplib::Response& response) {
                     if (pagesAnswered == 0) askedFirst = true;
                     imageAsked = true;
                     response.status = 200;
                     response.set_content(image, "image/png");
                 });
    auto data = MakeLoader([today] { return today; });
    auto handed = RequestLibrary(*data);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_TRUE(askedFirst) << "today's image was asked for before the other pages had come";
    PumpUntil([&] { return fs::exists(Private() / "Downloads" / "Images" / (key + ".png")); });
    EXPECT_EQ(handed[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31));
    EXPECT_TRUE(std::is_sorted(handed[1]->Images.begin(), handed[1]->Images.end(),
                               [](const auto& a, const auto& b) { return a->Key > b->Key; }))
        << "the library keeps the index's order";
}

// A refresh that ended after the page index was written but before the library (as an earlier
// version could): the next start finds every page up to date and still builds the library.
TEST_F(ContentTest, AnIndexWithoutTheLibraryItListsIsBuiltAgain) {
    ASSERT_EQ(RequestLibrary(*MakeLoader()).size(), 2u);
    auto data = MakeLoader();
    fs::path library = data->Storage().DownloadsPath() / config.LibraryFileName;
    ASSERT_TRUE(fs::exists(library));
    fs::remove(library);
    LogCapture log;
    auto handed = RequestLibrary(*data);
    ASSERT_EQ(handed.size(), 2u) << "the shipped library, then the one built from the pages";
    EXPECT_EQ(handed[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31));
    EXPECT_TRUE(fs::exists(library));
    EXPECT_TRUE(log.Contains("the page index is newer than the library"));
    for (const char* id : {"1", "2", "202612"}) EXPECT_EQ(PageHits(server, id), 1) << "no page fetched again: " << id;
    // And once built, a later start with nothing new hands over the kept library alone.
    EXPECT_EQ(RequestLibrary(*MakeLoader()).size(), 1u);
}
