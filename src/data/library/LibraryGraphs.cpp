/*
 * Converts the library, a page's picture list, the page index and the server list to object graphs
 * and back. Writing goes through a GraphBuilder: the classes are declared, the nodes are built,
 * the root is set and the graph is taken. Reading starts at RootOf, which checks the class name,
 * and then pulls members through the typed helpers, whose errors PG_TRY passes up, so a document
 * is returned whole or not at all. ImageWriter and ImageReader serve both picture lists and keep
 * an entry that is listed twice as one shared object.
 */
#include "data/library/LibraryGraphs.h"

#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/ServersInfo.h"
#include "data/serialization/NrbfLookup.h"

#include <algorithm>
#include <limits>

namespace pg {
namespace librarygraph {
namespace {

using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Value;

const std::string kLibrary(Library);
// These class names are written into the graphs and compared on reading, so changing one makes the
// readers reject graphs written earlier.
const std::string kImageInfo = "pixelgem.ImageInfo";
const std::string kLibraryInfo = "pixelgem.LibraryInfo";
const std::string kPageImageList = "pixelgem.LibraryPageImageList";
const std::string kPageInfo = "pixelgem.LibraryPageInfo";
const std::string kPagesInfo = "pixelgem.LibraryPagesInfo";
const std::string kServersInfo = "pixelgem.ServersInfo";

MemberType Int32() { return MemberType::Of(PrimitiveType::Int32); }
MemberType Int64() { return MemberType::Of(PrimitiveType::Int64); }
MemberType Boolean() { return MemberType::Of(PrimitiveType::Boolean); }

nrbf::TypeRef ImageRef() { return nrbf::TypeRef::Class(kImageInfo, kLibrary); }
nrbf::TypeRef PageRef() { return nrbf::TypeRef::Class(kPageInfo, kLibrary); }

std::string Missing(std::string_view member) { return "member " + std::string(member) + " missing or of the wrong kind"; }

const Value* Member(const nrbf::ObjectNode& object, std::string_view name) {
    return nrbf::FindMember(object, name);
}

// Reads an integer member at full width and checks it against an inclusive range, so that callers
// can narrow or cast the result afterwards.
Result<std::int64_t> Int(const nrbf::ObjectNode& object, std::string_view name,
                         std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                         std::int64_t max = std::numeric_limits<std::int64_t>::max()) {
    const Value* v = Member(object, name);
    auto n = v ? v->AsInt() : std::nullopt;
    // The test of n comes first because it also covers an absent member, which would leave v null
    // for the Type calls. Floating-point values are refused even when AsInt yields a number for
    // them.
    if (!n || v->Type() == PrimitiveType::Single || v->Type() == PrimitiveType::Double) return Error(Missing(name));
    if (*n < min || *n > max) return Error("member " + std::string(name) + " out of range");
    return *n;
}

Result<std::int32_t> Int32Of(const nrbf::ObjectNode& object, std::string_view name) {
    // The range is checked before the cast: 3000000000 gives an error here instead of wrapping to
    // -1294967296.
    PG_TRY(n, Int(object, name, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(n);
}

// A string member; a null string reads as empty. Absent: the fallback when given, else an error.
Result<std::string> Text(const nrbf::ObjectNode& object, std::string_view name, const char* fallback = nullptr) {
    const Value* v = Member(object, name);
    if (!v) {
        if (fallback) return std::string(fallback);
        return Error(Missing(name));
    }
    if (v->IsNull()) return std::string();
    // Primitive values are turned away before AsString is asked, so a number or a bool is an error
    // and not a text.
    const std::string* text = v->IsPrimitive() ? nullptr : v->AsString();
    if (!text) return Error(Missing(name));
    return *text;
}

// A bool member; absent gives the fallback when one is allowed.
Result<bool> Flag(const nrbf::ObjectNode& object, std::string_view name, std::optional<bool> fallback = std::nullopt) {
    const Value* v = Member(object, name);
    // The fallback covers absence only; a member that is present but not a bool still fails.
    if (!v && fallback) return *fallback;
    auto b = v ? v->AsBool() : std::nullopt;
    if (!b) return Error(Missing(name));
    return *b;
}

// Checks presence, not content: the value returned may itself be null, which the callers test for
// and read as an empty collection. The pointer leads into the graph and must not outlive it.
Result<const Value*> Required(const nrbf::ObjectNode& object, std::string_view name) {
    const Value* v = Member(object, name);
    if (!v) return Error(Missing(name));
    return v;
}

} // namespace

// Accepts a graph only if its root is an object of exactly this class, so one kind of document
// cannot be read as another. The node returned belongs to the graph, which must stay alive while
// it is used.
Result<const nrbf::ObjectNode*> RootOf(const nrbf::Graph& graph, std::string_view className) {
    const nrbf::ObjectNode* root = graph.Root ? Value::Of(graph.Root).AsObject() : nullptr;
    if (!root || !root->Class) return Error("the graph has no root object");
    if (root->Class->Name != className)
        return Error("the graph holds a " + root->Class->Name + ", not a " + std::string(className));
    return root;
}

// Declares the picture class once, so that the entries of one writer share it. The order of the
// members here is the order in which Entry must supply its values.
ImageWriter::ImageWriter(nrbf::GraphBuilder& builder)
    : builder_(builder),
      class_(builder.Class(kImageInfo, kLibrary,
                           {{"Key", MemberType::String()}, {"OriginKey", MemberType::String()},
                            {"Complexity", Int32()}, {"Modified", Int64()}, {"NewImage", Boolean()},
                            {"CollectionId", Int32()}, {"UserCreated", Boolean()}, {"daily", Boolean()},
                            {"dailyDate", MemberType::String()}})) {}

nrbf::MemberType ImageWriter::ListType() {
    return nrbf::GraphBuilder::ListType(ImageRef());
}

// The values are matched to the class members by position. Complexity goes out as its number, and
// the reader accepts only 0 to 3, so a new level needs a change on both sides.
nrbf::Value ImageWriter::Entry(const ImageInfo& image) {
    nrbf::ObjectNode* node = builder_.Object(
        class_, {builder_.String(image.Key), builder_.String(image.OriginKey),
                 Value::Int32(static_cast<std::int32_t>(image.Complexity)), Value::Int64(image.Modified),
                 Value::Bool(image.NewImage), Value::Int32(image.CollectionId), Value::Bool(image.UserCreated),
                 Value::Bool(image.daily), builder_.String(image.dailyDate)});
    return Value::Of(node);
}

nrbf::Value ImageWriter::List(const ImageList& images) {
    // As in reading: only a list that names one entry twice needs each entry remembered.
    std::vector<const ImageInfo*> sorted;
    sorted.reserve(images.size());
    for (const auto& image : images)
        if (image) sorted.push_back(image.get());
    // Sorting the addresses brings repeated entries next to each other, where adjacent_find sees
    // them. The sorted copy serves only this test; the output follows the order of images.
    std::sort(sorted.begin(), sorted.end());
    const bool shared = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || !written_.empty();

    std::vector<Value> items;
    items.reserve(images.size());
    for (const auto& image : images) {
        if (!image) {
            // A null keeps its place in the written list, but the reader drops it: A, null, B is
            // written as three items and read back as two.
            items.push_back(Value::Null());
        } else if (shared) {
            // try_emplace reserves a slot for a new entry and finds the old one for a repeat. For
            // A, B, A, two nodes are built and the third item refers to the first node again.
            auto [it, added] = written_.try_emplace(image.get());
            if (added) it->second = Entry(*image);
            items.push_back(it->second);
        } else {
            items.push_back(Entry(*image));
        }
    }
    return builder_.List(ImageRef(), std::move(items));
}

// Builds one picture from its node. All members are read before the first is stored, and an error
// in one of them fails the entry.
Result<ImageInfoPtr> ImageReader::Entry(const nrbf::ObjectNode& object) {
    if (!object.Class || object.Class->Name != kImageInfo) return Error("a list entry is not a picture entry");
    auto image = std::make_shared<ImageInfo>();
    PG_TRY(key, Text(object, "Key"));
    PG_TRY(origin, Text(object, "OriginKey"));
    // Checked before the cast to the enum below, so a stored 4 is an error and never becomes a
    // complexity.
    PG_TRY(complexity, Int(object, "Complexity", 0, 3));
    PG_TRY(modified, Int(object, "Modified"));
    PG_TRY(isNew, Flag(object, "NewImage"));
    PG_TRY(collection, Int32Of(object, "CollectionId"));
    // From here on the members may be absent: a graph without them still loads, as a picture that
    // is neither user-created nor daily. The members above are required.
    PG_TRY(userCreated, Flag(object, "UserCreated", false));
    PG_TRY(daily, Flag(object, "daily", false));
    PG_TRY(dailyDate, Text(object, "dailyDate", ""));
    image->Key = std::move(key);
    image->OriginKey = std::move(origin);
    image->Complexity = static_cast<ImageComplexity>(complexity);
    image->Modified = modified;
    image->NewImage = isNew;
    image->CollectionId = collection;
    image->UserCreated = userCreated;
    image->daily = daily;
    image->dailyDate = std::move(dailyDate);
    return image;
}

// Reads a null list as empty and skips null items, but one item of another kind fails the whole
// list.
Result<ImageList> ImageReader::List(const nrbf::Value& list) {
    ImageList images;
    if (list.IsNull()) return images;
    PG_TRY(items, nrbf::ListItems(list));
    // The nodes are collected before any picture is built, because whether a node repeats has to
    // be known before the first one is read.
    std::vector<const nrbf::ObjectNode*> objects;
    objects.reserve(items.size());
    for (const auto& item : items) {
        if (item.IsNull()) continue;
        const nrbf::ObjectNode* object = item.AsObject();
        if (!object) return Error("a list entry is not an object");
        objects.push_back(object);
    }
    // Entries listed twice are rare; only then is each object remembered (saves a map insert per
    // entry on the common path).
    std::vector<const nrbf::ObjectNode*> sorted(objects);
    std::sort(sorted.begin(), sorted.end());
    const bool shared = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || !read_.empty();
    images.reserve(objects.size());
    for (const nrbf::ObjectNode* object : objects) {
        if (shared) {
            // A node met before gives the same shared pointer again, so a later change to the
            // picture shows at each of its places in the list.
            if (auto it = read_.find(object); it != read_.end()) {
                images.push_back(it->second);
                continue;
            }
        }
        PG_TRY(image, Entry(*object));
        // The map must take its copy of the pointer before the next line moves it into the list.
        if (shared) read_.emplace(object, image);
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace librarygraph

using namespace librarygraph;

// ---- LibraryInfo and LibraryPageImageList: a version and a list of entries ----

namespace {

// Writes the layout that the library and a page share: a Version followed by one list of pictures.
// Only the class name and the name of the list member differ.
Result<nrbf::Graph> EntriesGraph(const std::string& className, const char* listMember, std::int64_t version,
                                 const ImageList& images) {
    nrbf::GraphBuilder builder;
    ImageWriter writer(builder);
    auto cls = builder.Class(className, kLibrary, {{"Version", Int64()}, {listMember, ImageWriter::ListType()}});
    nrbf::Value list = writer.List(images);
    // The values follow the member order declared above, version first and list second. The root
    // has to be in place before Take gives the graph away.
    builder.GetGraph().Root = builder.Object(cls, {Value::Int64(version), list});
    return builder.Take();
}

Result<std::pair<std::int64_t, ImageList>> EntriesFromGraph(const nrbf::Graph& graph, const std::string& className,
                                                            const char* listMember) {
    PG_TRY(root, RootOf(graph, className));
    PG_TRY(version, Int(*root, "Version"));
    PG_TRY(list, Required(*root, listMember));
    // A new reader for each graph: it remembers pictures by node address, which identifies a node
    // only within this graph.
    ImageReader reader;
    PG_TRY(images, reader.List(*list));
    return std::pair{version, std::move(images)};
}

} // namespace

Result<nrbf::Graph> LibraryInfo::ToGraph() const {
    return EntriesGraph(kLibraryInfo, "Images", Version, Images);
}

// The class name and the member name must both fit, so a page's picture list is refused here
// although its layout is the same.
Result<LibraryInfo> LibraryInfo::FromGraph(const nrbf::Graph& graph) {
    PG_TRY(read, EntriesFromGraph(graph, kLibraryInfo, "Images"));
    LibraryInfo library;
    library.Version = read.first;
    library.Images = std::move(read.second);
    return library;
}

Result<nrbf::Graph> LibraryPageImageList::ToGraph() const {
    return EntriesGraph(kPageImageList, "Items", Version, Items);
}

Result<LibraryPageImageList> LibraryPageImageList::FromGraph(const nrbf::Graph& graph) {
    PG_TRY(read, EntriesFromGraph(graph, kPageImageList, "Items"));
    LibraryPageImageList page;
    page.Version = read.first;
    page.Items = std::move(read.second);
    return page;
}

// ---- LibraryPagesInfo ----

Result<nrbf::Graph> LibraryPagesInfo::ToGraph() const {
    nrbf::GraphBuilder builder;
    // One class declaration serves every page node; the three values given for each page below
    // follow this member order.
    auto pageClass = builder.Class(kPageInfo, kLibrary,
                                   {{"PageIndex", Int32()}, {"Timestamp", Int64()}, {"ItemsCount", Int32()}});
    std::vector<std::pair<Value, Value>> entries;
    entries.reserve(Pages.size());
    for (const auto& [id, page] : Pages) {
        nrbf::ObjectNode* node = builder.Object(
            pageClass, {Value::Int32(page.PageIndex), Value::Int64(page.Timestamp), Value::Int32(page.ItemsCount)});
        entries.emplace_back(builder.String(id), Value::Of(node));
    }
    Value map = builder.Dictionary(nrbf::TypeRef::String(), PageRef(), entries);
    // The member's declared type must name the same key and value types as the dictionary built
    // above.
    auto cls = builder.Class(kPagesInfo, kLibrary,
                             {{"Version", Int64()},
                              {"Pages", nrbf::GraphBuilder::DictionaryType(nrbf::TypeRef::String(), PageRef())}});
    builder.GetGraph().Root = builder.Object(cls, {Value::Int64(Version), map});
    return builder.Take();
}

Result<LibraryPagesInfo> LibraryPagesInfo::FromGraph(const nrbf::Graph& graph) {
    PG_TRY(root, RootOf(graph, kPagesInfo));
    LibraryPagesInfo index;
    PG_TRY(version, Int(*root, "Version"));
    index.Version = version;
    PG_TRY(map, Required(*root, "Pages"));
    // A null dictionary is an index without pages; the version read above is kept.
    if (map->IsNull()) return index;
    PG_TRY(entries, nrbf::DictionaryEntries(*map));
    index.Pages.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        const std::string* id = key.IsPrimitive() ? nullptr : key.AsString();
        const nrbf::ObjectNode* page = value.AsObject();
        // The identifier is checked before the page because the next error message prints it.
        if (!id) return Error("a page identifier is not a string");
        // One bad page fails the whole index, so a caller never gets an index with pages silently
        // left out.
        if (!page || !page->Class || page->Class->Name != kPageInfo) return Error("page " + *id + " is not a page");
        PG_TRY(pageIndex, Int32Of(*page, "PageIndex"));
        PG_TRY(timestamp, Int(*page, "Timestamp"));
        PG_TRY(items, Int32Of(*page, "ItemsCount"));
        index.Set(*id, {pageIndex, timestamp, items});
    }
    return index;
}

// ---- ServersInfo ----

Result<nrbf::Graph> ServersInfo::ToGraph() const {
    nrbf::GraphBuilder builder;
    std::vector<Value> items;
    items.reserve(Servers.size());
    // The addresses keep their order, and FromGraph appends them in the same order.
    for (const auto& server : Servers) items.push_back(builder.String(server));
    Value list = builder.List(nrbf::TypeRef::String(), std::move(items));
    auto cls = builder.Class(kServersInfo, kLibrary,
                             {{"Version", Int64()}, {"Servers", nrbf::GraphBuilder::ListType(nrbf::TypeRef::String())}});
    builder.GetGraph().Root = builder.Object(cls, {Value::Int64(Version), list});
    return builder.Take();
}

Result<ServersInfo> ServersInfo::FromGraph(const nrbf::Graph& graph) {
    PG_TRY(root, RootOf(graph, kServersInfo));
    ServersInfo servers;
    PG_TRY(version, Int(*root, "Version"));
    servers.Version = version;
    PG_TRY(list, Required(*root, "Servers"));
    if (list->IsNull()) return servers;
    PG_TRY(items, nrbf::ListItems(*list));
    for (const auto& item : items) {
        // Null items are dropped, so three items with one null give two servers; an item that is
        // not a string fails the document.
        if (item.IsNull()) continue;
        const std::string* text = item.IsPrimitive() ? nullptr : item.AsString();
        if (!text) return Error("a server address is not a string");
        servers.Servers.push_back(*text);
    }
    return servers;
}

} // namespace pg
