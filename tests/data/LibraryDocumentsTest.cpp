/*
 * Checks how the library documents are read from JSON and written back as JSON. The tests parse
 * literal text into a document object and compare its fields, covering accepted spellings, bad
 * members and refused input. Parse both reports success and decides whether the old contents are
 * replaced, so several tests fill the object first to see what a refusal leaves behind. The last
 * test sends the output of ToJson into a second object and compares the two.
 */
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/MetaInfo.h"
#include "data/library/ServersInfo.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// Sets the key alone, so the other members keep their defaults. Tests can then tell entries apart
// by key.
ImageInfoPtr Entry(std::string key) {
    auto e = std::make_shared<ImageInfo>();
    e->Key = std::move(key);
    return e;
}

// Copies the entries out from behind their shared pointers. Comparing two ImageLists directly
// would compare addresses, and a parsed copy holds different objects even when the contents are
// equal.
std::vector<ImageInfo> Values(const ImageList& list) {
    std::vector<ImageInfo> out;
    for (const auto& e : list) out.push_back(*e);
    return out;
}

} // namespace

TEST(LibraryDocuments, PictureEntryReadsEveryMember) {
    LibraryPageImageList page;
    ASSERT_TRUE(page.Parse(R"([{"key":"1700000000001","origin_key":"99","level":2,"modified":1700000000,
        "NewImage":true,"CollectionId":7,"user_created":true,"daily":true,"dailydate":"2024-03-05"}])"));
    ASSERT_EQ(page.Items.size(), 1u);
    const ImageInfo& e = *page.Items[0];
    EXPECT_EQ(e.Key, "1700000000001");
    EXPECT_EQ(e.OriginKey, "99");
    // The numeric level 2 is read as midi; the next document gives the level by name instead.
    EXPECT_EQ(e.Complexity, ImageComplexity::midi);
    EXPECT_EQ(e.Modified, 1700000000);
    EXPECT_TRUE(e.NewImage);
    EXPECT_EQ(e.CollectionId, 7);
    EXPECT_TRUE(e.UserCreated);
    EXPECT_TRUE(e.daily);
    EXPECT_EQ(e.dailyDate, "2024-03-05");

    // Parsing again replaces the earlier entry, so Items[0] is now key 5. Member names match
    // without regard to case, "HARD" is accepted as a level name, and the number 1 counts as true.
    ASSERT_TRUE(page.Parse(R"([{"KEY":"5","Level":"HARD","newimage":1,"DailyDate":"2024-01-01"}])"));
    EXPECT_EQ(page.Items[0]->Key, "5");
    EXPECT_EQ(page.Items[0]->Complexity, ImageComplexity::hard);
    EXPECT_TRUE(page.Items[0]->NewImage);
    EXPECT_EQ(page.Items[0]->dailyDate, "2024-01-01");
}

TEST(LibraryDocuments, PagesAreArraysAndAnythingElseIsRefused) {
    LibraryPageImageList page;
    // A marker entry: it shows that a refused text leaves Items untouched and does not clear it.
    page.Items.push_back(Entry("kept"));
    EXPECT_FALSE(page.Parse("{}"));
    EXPECT_FALSE(page.Parse("<html><head><title>404 Not Found</title></head></html>"));
    EXPECT_FALSE(page.Parse(R"({"items":[{"key":"1"}]})"));
    ASSERT_EQ(page.Items.size(), 1u);
    EXPECT_EQ(page.Items[0]->Key, "kept");

    // An empty array is a valid page, unlike the refused texts above, so it replaces the marker
    // entry with nothing.
    EXPECT_TRUE(page.Parse("[]"));
    EXPECT_TRUE(page.Items.empty());

    LibraryInfo library;
    EXPECT_FALSE(library.Parse("{}"));
    EXPECT_TRUE(library.Parse(R"([{"key":"1"},{"key":"2"}])"));
    EXPECT_EQ(library.Images.size(), 2u);
}

TEST(LibraryDocuments, ABadMemberKeepsItsDefaultAndTheEntriesAfterItAreRead) {
    LibraryPageImageList page;
    // Four array elements give three entries, because the bare 7 is not an object and is skipped.
    // The entry with key 1 therefore lands at index 2.
    ASSERT_TRUE(page.Parse(R"([
        {"key":"3","level":{"x":1},"modified":55,"daily":"maybe"},
        {"key":"2","level":"easy","modified":[1]},
        7,
        {"key":"1","level":9}])"));
    ASSERT_EQ(page.Items.size(), 3u);
    EXPECT_EQ(page.Items[0]->Key, "3");
    // An object is no level, so the default supereasy stays, while "modified":55 after it in the
    // same entry is still read.
    EXPECT_EQ(page.Items[0]->Complexity, ImageComplexity::supereasy);
    EXPECT_EQ(page.Items[0]->Modified, 55);
    // "maybe" is no boolean, so the default false stays.
    EXPECT_FALSE(page.Items[0]->daily);
    EXPECT_EQ(page.Items[1]->Complexity, ImageComplexity::easy);
    EXPECT_EQ(page.Items[1]->Modified, 0);
    EXPECT_EQ(page.Items[2]->Key, "1");
    EXPECT_EQ(page.Items[2]->Complexity, ImageComplexity::supereasy) << "9 is no complexity";
}

TEST(LibraryDocuments, ParseNeverTakesTheVersionFromTheText) {
    LibraryInfo library;
    // Set before parsing, so that a Parse that wrote the version would be noticed: 12 must survive
    // the 99 in the text.
    library.Version = 12;
    ASSERT_TRUE(library.Parse(R"([{"key":"1","version":99}])"));
    EXPECT_EQ(library.Version, 12);

    ServersInfo servers;
    servers.Version = 3;
    ASSERT_TRUE(servers.Parse(R"({"servers":["https://a/"],"version":9,"Version":9})"));
    EXPECT_EQ(servers.Version, 3);
}

TEST(LibraryDocuments, PageIndexKeepsDocumentOrder) {
    LibraryPagesInfo index;
    // The keys stand in the order 2, 0, 1, so a container sorted by key would fail the checks
    // below.
    ASSERT_TRUE(index.Parse(R"({"2":{"page":2,"modified":300,"items":20},
                                "0":{"PAGE":0,"Modified":100,"items":"50"},
                                "1":{"page":1,"modified":{}},
                                "x":17})"));
    ASSERT_EQ(index.Pages.size(), 3u) << "a page that is not an object is skipped";
    EXPECT_EQ(index.Pages[0].first, "2");
    EXPECT_EQ(index.Pages[1].first, "0");
    EXPECT_EQ(index.Pages[2].first, "1");
    // "PAGE" matches without regard to case, and the string "50" is read as the number 50.
    EXPECT_EQ(index.Pages[1].second, (LibraryPageInfo{0, 100, 50}));
    // An object given for "modified" and a missing "items" both end up as 0.
    EXPECT_EQ(index.Pages[2].second, (LibraryPageInfo{1, 0, 0}));
    ASSERT_NE(index.Find("2"), nullptr);
    EXPECT_EQ(index.Find("2")->Timestamp, 300);
    EXPECT_EQ(index.Find("7"), nullptr);

    EXPECT_TRUE(index.Parse("{}"));
    EXPECT_TRUE(index.Pages.empty());
    EXPECT_FALSE(index.Parse("[]"));
    // The refused array leaves the index empty, and an empty index compared with itself has no
    // invalid pages.
    EXPECT_TRUE(index.GetInvalidPages(index).empty());
}

TEST(LibraryDocuments, ServerList) {
    struct Case {
        const char* json;
        bool ok;
        std::vector<std::string> servers;
    };
    // An accepted text replaces the list, even with an empty one when "servers" is null or a
    // string. Inside the array, 5 becomes "5", while null and {} are dropped.
    const Case cases[] = {
        {R"({"servers":["https://a.example/","https://b.example/"]})", true, {"https://a.example/", "https://b.example/"}},
        {R"({"servers":null})", true, {}},
        {R"({})", false, {"old"}}, // no list at all (an error body) is no server list
        {R"({"message":"Not Found"})", false, {"old"}},
        {R"({"SERVERS":["x",5,null,{}]})", true, {"x", "5"}},
        {R"({"servers":"https://a/"})", true, {}},
        {R"(["https://a/"])", false, {"old"}},
        {"not json", false, {"old"}},
    };
    for (const auto& c : cases) {
        ServersInfo info;
        // The old entry separates a refusal, which keeps it, from an accepted text that yields no
        // servers.
        info.Servers = {"old"};
        EXPECT_EQ(info.Parse(c.json), c.ok) << c.json;
        EXPECT_EQ(info.Servers, c.servers) << c.json;
    }
}

TEST(LibraryDocuments, MetaTakesItsVersionFromLastUpdate) {
    MetaInfo meta;
    ASSERT_TRUE(meta.Parse(R"({"LastUpdate":1700000123})"));
    EXPECT_EQ(meta.Timestamp, 1700000123);
    // Unlike the library and server documents, this one sets Version itself, to the same number as
    // Timestamp.
    EXPECT_EQ(meta.Version, 1700000123);
    EXPECT_FALSE(meta.Parse("[]"));
    EXPECT_EQ(meta.Version, 1700000123);
}

TEST(LibraryDocuments, EveryDocumentRoundTripsThroughJson) {
    ImageInfo full{"1700000000001", "origin", ImageComplexity::hard, 1700000000, true, 4, true, true, "2024-03-05"};
    LibraryInfo library;
    // One entry with every member set, one with defaults, and one whose key is empty: none may be
    // lost or changed on the way.
    library.Images = {std::make_shared<ImageInfo>(full), Entry("2"), Entry("")};
    LibraryInfo libraryBack;
    ASSERT_TRUE(libraryBack.Parse(library.ToJson()));
    EXPECT_EQ(Values(libraryBack.Images), Values(library.Images));

    LibraryPageImageList page;
    page.Items = library.Images;
    LibraryPageImageList pageBack;
    ASSERT_TRUE(pageBack.Parse(page.ToJson()));
    EXPECT_EQ(Values(pageBack.Items), Values(page.Items));

    LibraryPagesInfo index;
    index.Set("10", {10, 1700000000999, 48});
    index.Set("2", {2, -1, 0});
    // Uses the key 10 a second time. This must not add another page, so the size checked below is
    // 2.
    index.Set("10", {10, 5, 6});
    LibraryPagesInfo indexBack;
    ASSERT_TRUE(indexBack.Parse(index.ToJson()));
    EXPECT_EQ(indexBack.Pages, index.Pages);
    EXPECT_EQ(index.Pages.size(), 2u);

    ServersInfo servers;
    // The empty server string must come back as an entry of its own.
    servers.Servers = {"https://a.example/content/", ""};
    ServersInfo serversBack;
    ASSERT_TRUE(serversBack.Parse(servers.ToJson()));
    EXPECT_EQ(serversBack.Servers, servers.Servers);

    MetaInfo meta;
    meta.Timestamp = 42;
    MetaInfo metaBack;
    ASSERT_TRUE(metaBack.Parse(meta.ToJson()));
    EXPECT_EQ(metaBack.Timestamp, 42);
}
