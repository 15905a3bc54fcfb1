#pragma once
// One page of the library as the server publishes it: a JSON array of picture entries.
#include "data/library/IVersionedData.h"
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"
#include "data/library/ImageInfo.h"

#include <string>
#include <string_view>

namespace pg {

class LibraryPageImageList : public IVersionedData {
public:
    ImageList Items;
    // Elements of the array Parse read, readable or not (not stored): the loader compares it with
    // the entries it keeps.
    std::size_t ParsedElements = 0;

    bool Parse(std::string_view json) override;
    std::string ToJson() const;

    // The object-graph form kept in the download folder and the shipped copies (LibraryGraphs.h).
    Result<nrbf::Graph> ToGraph() const;
    static Result<LibraryPageImageList> FromGraph(const nrbf::Graph& graph);
};

} // namespace pg
