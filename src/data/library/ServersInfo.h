#pragma once
// The list of content servers: base addresses to try in turn. Its version is never read from JSON.
#include "data/library/IVersionedData.h"
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace pg {

class ServersInfo : public IVersionedData {
public:
    std::vector<std::string> Servers;

    // A JSON object; its "servers" array (absent or null: empty) replaces Servers.
    bool Parse(std::string_view json) override;
    std::string ToJson() const;

    // The object-graph form kept in the download folder and the shipped copies (LibraryGraphs.h).
    Result<nrbf::Graph> ToGraph() const;
    static Result<ServersInfo> FromGraph(const nrbf::Graph& graph);
};

} // namespace pg
