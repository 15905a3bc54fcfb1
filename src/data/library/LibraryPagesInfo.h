#pragma once
// The page index: for every page of the library, its number, when it last changed and how many
// pictures it holds. The JSON form is an object whose member names are the page identifiers (the
// page number in decimal); pages keep the order the document lists them in.
#include "data/library/IVersionedData.h"
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"
#include "platform/json/JsonCodec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace pg {

struct LibraryPageInfo {
    std::int32_t PageIndex = 0;  // the number used in the page's address
    std::int64_t Timestamp = 0;  // when the page last changed
    std::int32_t ItemsCount = 0; // pictures on the page; kept, not used

    static constexpr auto JsonFields() {
        return std::tuple{
            json::Field("page", &LibraryPageInfo::PageIndex),
            json::Field("modified", &LibraryPageInfo::Timestamp),
            json::Field("items", &LibraryPageInfo::ItemsCount),
        };
    }
    bool operator==(const LibraryPageInfo&) const = default;
};

class LibraryPagesInfo : public IVersionedData {
public:
    // Page identifier → page, in document order. Identifiers are unique.
    std::vector<std::pair<std::string, LibraryPageInfo>> Pages;

    bool Parse(std::string_view json) override;
    std::string ToJson() const;

    // The object-graph form kept in the download folder and the shipped copies (LibraryGraphs.h).
    Result<nrbf::Graph> ToGraph() const;
    static Result<LibraryPagesInfo> FromGraph(const nrbf::Graph& graph);

    // The page with that identifier, or null.
    const LibraryPageInfo* Find(std::string_view id) const;
    // Replaces the page with that identifier, or adds it at the end.
    void Set(std::string id, LibraryPageInfo page);

    // Kept for the document interface; nothing compares indexes this way.
    std::vector<std::string> GetInvalidPages(const LibraryPagesInfo& other) const;
};

} // namespace pg
