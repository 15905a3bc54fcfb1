/*
 * Sends library documents through storage::EncodeDocument and storage::DecodeDocument, and builds
 * object graphs by hand for shapes the current classes do not write. ToGraph turns a document into
 * a graph and FromGraph reads one back, returning either the document or a message. Reading is
 * stricter than with JSON: a wrong root class, a missing early member or an undefined complexity
 * refuses the whole document. Members added to entries later may be absent.
 */
#include "data/library/LibraryGraphs.h"
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/ServersInfo.h"
#include "data/storage/DocumentBytes.h"

#include <gtest/gtest.h>

using namespace pg;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Value;

namespace {

// The default complexity is easy and not supereasy, the value an unread entry would have, so a
// complexity lost on the way shows up.
ImageInfoPtr Entry(std::string key, ImageComplexity complexity = ImageComplexity::easy) {
    auto e = std::make_shared<ImageInfo>();
    e->Key = std::move(key);
    e->Complexity = complexity;
    return e;
}

// Decoding creates new entry objects, so the tests compare the entries' content and not their
// pointers.
std::vector<ImageInfo> Values(const ImageList& list) {
    std::vector<ImageInfo> out;
    for (const auto& e : list) out.push_back(*e);
    return out;
}

// Through the bytes of the file, not only the graph.
template <class T>
T RoundTrip(const T& document) {
    // A failure in either step is recorded and an empty document returned, so the caller's checks
    // still run. The result may be dereferenced only after Ok, hence the early return before
    // decoding.
    auto bytes = storage::EncodeDocument(document);
    EXPECT_TRUE(bytes.Ok()) << (bytes.Ok() ? "" : bytes.Message());
    if (!bytes.Ok()) return T{};
    auto back = storage::DecodeDocument<T>(*bytes);
    EXPECT_TRUE(back.Ok()) << (back.Ok() ? "" : back.Message());
    // Value is called on an rvalue so that the document can be moved out of the result, which is
    // not used again.
    return back.Ok() ? std::move(back).Value() : T{};
}

} // namespace

TEST(LibraryGraphs, EveryDocumentRoundTripsThroughItsFileBytes) {
    ImageInfo full{"1700000000001", "origin", ImageComplexity::hard, 1700000000123, true, -4, true, true, "2024-03-05"};
    LibraryInfo library;
    // The file carries Version, unlike the JSON text, where a version member is ignored. It is
    // therefore compared after the trip.
    library.Version = 17;
    library.Images = {std::make_shared<ImageInfo>(full), Entry("ключ"), Entry("")};
    LibraryInfo libraryBack = RoundTrip(library);
    EXPECT_EQ(libraryBack.Version, 17);
    EXPECT_EQ(Values(libraryBack.Images), Values(library.Images));

    LibraryPageImageList page;
    page.Version = 1700000000999;
    page.Items = library.Images;
    LibraryPageImageList pageBack = RoundTrip(page);
    EXPECT_EQ(pageBack.Version, page.Version);
    EXPECT_EQ(Values(pageBack.Items), Values(page.Items));

    LibraryPagesInfo index;
    index.Version = 300;
    // The keys are set in the order 2, 0, 1, which no sorting would produce, so a reader or writer
    // that sorted them would fail the comparison.
    index.Set("2", {2, 300, 20});
    index.Set("0", {0, 100, 50});
    index.Set("1", {1, -1, 0});
    LibraryPagesInfo indexBack = RoundTrip(index);
    EXPECT_EQ(indexBack.Version, 300);
    EXPECT_EQ(indexBack.Pages, index.Pages) << "pages keep their order";

    ServersInfo servers;
    servers.Servers = {"https://a.example/", "https://b.example/content/"};
    ServersInfo serversBack = RoundTrip(servers);
    EXPECT_EQ(serversBack.Servers, servers.Servers);

    LibraryInfo empty = RoundTrip(LibraryInfo{});
    EXPECT_TRUE(empty.Images.empty());
    EXPECT_TRUE(RoundTrip(LibraryPagesInfo{}).Pages.empty());
}

// These checks compare shared pointers, that is, identity. Positions 0 and 2 must lead to one
// object after decoding, so that a change made through one is seen through the other. Two equal
// copies would not pass.
TEST(LibraryGraphs, AnEntryListedTwiceStaysOneSharedEntry) {
    LibraryInfo library;
    auto shared = Entry("5");
    library.Images = {shared, Entry("4"), shared};
    LibraryInfo back = RoundTrip(library);
    ASSERT_EQ(back.Images.size(), 3u);
    EXPECT_EQ(back.Images[0], back.Images[2]);
    EXPECT_NE(back.Images[0], back.Images[1]);
}

TEST(LibraryGraphs, OlderEntriesWithoutTheLaterMembersRead) {
    // A page written before UserCreated, daily and dailyDate existed.
    nrbf::GraphBuilder b;
    const std::string lib(librarygraph::Library);
    // The class lists six members with their types, and the object built from it has to supply its
    // values in the same order.
    auto entryClass = b.Class("pixelgem.ImageInfo", lib,
                              {{"Key", MemberType::String()}, {"OriginKey", MemberType::String()},
                               {"Complexity", MemberType::Of(PrimitiveType::Int32)},
                               {"Modified", MemberType::Of(PrimitiveType::Int64)},
                               {"NewImage", MemberType::Of(PrimitiveType::Boolean)},
                               {"CollectionId", MemberType::Of(PrimitiveType::Int32)}});
    // The values line up with the class by position: key "42", no origin key, complexity 2, which
    // reads as midi, modified 99, new, collection 3.
    auto entry = b.Object(entryClass, {b.String("42"), Value::Null(), Value::Int32(2), Value::Int64(99),
                                       Value::Bool(true), Value::Int32(3)});
    auto imageRef = nrbf::TypeRef::Class("pixelgem.ImageInfo", lib);
    auto pageClass = b.Class("pixelgem.LibraryPageImageList", lib,
                             {{"Version", MemberType::Of(PrimitiveType::Int64)},
                              {"Items", nrbf::GraphBuilder::ListType(imageRef)}});
    // The root has to be set before Take hands the graph over, since FromGraph starts from it.
    b.GetGraph().Root = b.Object(pageClass, {Value::Int64(5), b.List(imageRef, {Value::Of(entry)})});
    nrbf::Graph graph = b.Take();

    auto page = LibraryPageImageList::FromGraph(graph);
    ASSERT_TRUE(page.Ok()) << page.Message();
    ASSERT_EQ(page->Items.size(), 1u);
    const ImageInfo& e = *page->Items[0];
    EXPECT_EQ(e.Key, "42");
    EXPECT_EQ(e.OriginKey, "") << "a null string reads as empty";
    EXPECT_EQ(e.Complexity, ImageComplexity::midi);
    EXPECT_EQ(e.Modified, 99);
    EXPECT_TRUE(e.NewImage);
    // The graph has no slot for these three members, so they come out as false and empty, and the
    // page is still accepted.
    EXPECT_FALSE(e.UserCreated);
    EXPECT_FALSE(e.daily);
    EXPECT_EQ(e.dailyDate, "");
}

TEST(LibraryGraphs, GraphsOfAnotherShapeAreRefused) {
    LibraryInfo library;
    library.Images = {Entry("1")};
    // One valid library graph is offered to the three other readers. The refusal names the class
    // that was found, which tells a maintainer what the file really holds.
    auto graph = library.ToGraph();
    ASSERT_TRUE(graph.Ok());
    auto asPage = LibraryPageImageList::FromGraph(*graph);
    ASSERT_FALSE(asPage.Ok()) << "a library is not a page";
    EXPECT_NE(asPage.Message().find("pixelgem.LibraryInfo"), std::string::npos);
    EXPECT_FALSE(ServersInfo::FromGraph(*graph).Ok());
    EXPECT_FALSE(LibraryPagesInfo::FromGraph(*graph).Ok());

    // An entry missing a member of the first layout, or with a complexity out of range.
    nrbf::GraphBuilder b;
    const std::string lib(librarygraph::Library);
    // This entry class has only Key. The absence of OriginKey and the other early members fails
    // the library as a whole and does not just drop the entry.
    auto partial = b.Class("pixelgem.ImageInfo", lib, {{"Key", MemberType::String()}});
    auto imageRef = nrbf::TypeRef::Class("pixelgem.ImageInfo", lib);
    auto libClass = b.Class("pixelgem.LibraryInfo", lib,
                            {{"Version", MemberType::Of(PrimitiveType::Int64)},
                             {"Images", nrbf::GraphBuilder::ListType(imageRef)}});
    b.GetGraph().Root = b.Object(libClass, {Value::Int64(0), b.List(imageRef, {Value::Of(b.Object(partial, {b.String("1")}))})});
    EXPECT_FALSE(LibraryInfo::FromGraph(b.GetGraph()).Ok());

    auto bad = Entry("1");
    // Writing does not check the range, so ToGraph succeeds with 7 and the refusal comes from
    // FromGraph. In JSON an undefined level only falls back to the default.
    bad->Complexity = static_cast<ImageComplexity>(7);
    library.Images = {bad};
    auto badGraph = library.ToGraph();
    ASSERT_TRUE(badGraph.Ok());
    EXPECT_FALSE(LibraryInfo::FromGraph(*badGraph).Ok());

    const std::uint8_t junk[] = {0x3c, 0x68, 0x74, 0x6d, 0x6c, 0x3e};
    // Bytes that are no document have to come back as a failed result and not as an exception,
    // which would end the test.
    EXPECT_FALSE(storage::DecodeDocument<LibraryInfo>(junk).Ok());
}
