#pragma once
// The assembled library: every picture entry, in display order once reordered. The server
// publishes it in pages; the device assembles it and caches the result.
#include "data/library/IVersionedData.h"
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"
#include "data/library/ImageInfo.h"
#include "data/library/LibraryReorder.h"
#include "engine/time/Task.h"

#include <string>
#include <string_view>

namespace pg {

class LibraryInfo : public IVersionedData {
public:
    ImageList Images;

    // A JSON array of picture entries replaces Images; anything else leaves them and returns false.
    bool Parse(std::string_view json) override;
    std::string ToJson() const;

    // The object-graph form kept in the download folder and the shipped copies (LibraryGraphs.h).
    Result<nrbf::Graph> ToGraph() const;
    static Result<LibraryInfo> FromGraph(const nrbf::Graph& graph);

    // Orders Images for display (LibraryReorder.h). The pre-order list is taken here, on the main
    // thread; the sort and the move run in the background while the library is not yet published;
    // the pre-order key is remembered back on the main thread. A failure in the background ends
    // the task with it. Name the context before a co_await (see engine/time/Task.h).
    Task<> Reorder(std::optional<std::string> preorderKey, PreorderContext context);
};

} // namespace pg
