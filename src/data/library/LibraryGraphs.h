#pragma once
// The object-graph form of the library documents, as the download folder and the shipped copies
// keep them. Class and member names are ours and form a file format: never rename them.
//
//   pixelgem.ImageInfo            Key, OriginKey (strings), Complexity (Int32), Modified (Int64),
//                                 NewImage (Boolean), CollectionId (Int32), UserCreated, daily
//                                 (Boolean), dailyDate (string)
//   pixelgem.LibraryInfo          Version (Int64), Images (List<pixelgem.ImageInfo>)
//   pixelgem.LibraryPageImageList Version (Int64), Items (List<pixelgem.ImageInfo>)
//   pixelgem.LibraryPageInfo      PageIndex (Int32), Timestamp (Int64), ItemsCount (Int32)
//   pixelgem.LibraryPagesInfo     Version (Int64), Pages (Dictionary<String, pixelgem.LibraryPageInfo>)
//   pixelgem.ServersInfo          Version (Int64), Servers (List<String>)
// all in the library "pixelgem". UserCreated, daily and dailyDate came later and may be absent
// from older files (they read as false, false, ""); every other member must be there. An entry
// that appears twice in one list is written once and read back as one shared entry.
#include "data/library/ImageInfo.h"
#include "data/serialization/NrbfBuilder.h"
#include "base/Result.h"

#include <string_view>
#include <unordered_map>

namespace pg::librarygraph {

inline constexpr std::string_view Library = "pixelgem";

// Writes picture entries (as one List<pixelgem.ImageInfo>) into a graph being built.
class ImageWriter {
public:
    explicit ImageWriter(nrbf::GraphBuilder& builder);
    nrbf::Value List(const ImageList& images);
    static nrbf::MemberType ListType();

private:
    nrbf::Value Entry(const ImageInfo& image);
    nrbf::GraphBuilder& builder_;
    nrbf::ClassPtr class_;
    std::unordered_map<const ImageInfo*, nrbf::Value> written_;
};

// Reads picture entries; an entry object met again gives the same shared entry.
class ImageReader {
public:
    Result<ImageList> List(const nrbf::Value& list);

private:
    Result<ImageInfoPtr> Entry(const nrbf::ObjectNode& object);
    std::unordered_map<const nrbf::ObjectNode*, ImageInfoPtr> read_;
};

// The root object of a graph when it is of the named class; an error (the cast failure of reading
// a graph as the wrong document) otherwise.
Result<const nrbf::ObjectNode*> RootOf(const nrbf::Graph& graph, std::string_view className);

} // namespace pg::librarygraph
