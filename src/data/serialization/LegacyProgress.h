#pragma once
// The single-file progress store of the old release ("Saves/progress1.bin"): an object graph whose
// root holds the map ImageProgressDatas from picture key to progress record. Its class names are
// not known, so members are found by field name in any of the usual spellings. Only the record
// fields are read; the rest of the old store is rebuilt from the library.
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"
#include "model/ImageProgressData.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace pg::legacy {

struct ProgressStore {
    std::vector<ImageProgressData> Records; // in the map's order

    // Fails with the reason when the graph is not such a store.
    static Result<ProgressStore> FromGraph(const nrbf::Graph& graph);
    // A store in the reference writer's layouts, as the old release wrote it (for tests and tools).
    Result<nrbf::Graph> ToGraph() const;
};

// The old store at `path`: none when the file is missing; none with an error log line when it
// cannot be read or is not such a store.
std::optional<ProgressStore> ReadProgressFile(const std::filesystem::path& path);

} // namespace pg::legacy
