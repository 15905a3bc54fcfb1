#pragma once
// The single-file progress store of the old release ("Saves/progress1.bin"): an object graph whose
// root holds the map ImageProgressDatas from picture key to progress record. Its class names are
// not known, so members are found by field name in any of the usual spellings. Only the record
// fields are read; the rest of the old store is rebuilt from the library.
#include "data/serialization/NrbfGraph.h"
#include "data/serialization/NrbfLookup.h"
#include "engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pg::legacy {

struct StampCounts {
    std::int32_t Amount1x1 = 0;
    std::int32_t Amount1x3 = 0;
    std::int32_t Amount3x1 = 0;
    bool operator==(const StampCounts&) const = default;
};

using NumberStamps = std::vector<std::pair<std::int32_t, StampCounts>>; // in the map's order

struct ZoneStampCounts {
    StampCounts Stamps;
    std::optional<NumberStamps> Numbers;
    std::optional<NumberStamps> TempNumbers;
    bool operator==(const ZoneStampCounts&) const = default;
};

// One picture's progress as the old store kept it (the fields of the progress record).
struct ProgressRecord {
    std::string Key;
    std::optional<nrbf::BoolGrid> Progress; // [width, height], x-major
    std::optional<std::vector<std::uint8_t>> Preview;
    bool Started = false;
    bool Finished = false;
    float LevelTime = 0;
    std::int64_t DateChangeTicks = 0;
    float PartTime = 0;
    std::optional<std::vector<float>> NumberTime;
    bool Opened = false;
    std::optional<StampCounts> Stamps;
    std::optional<std::vector<std::pair<std::int32_t, ZoneStampCounts>>> ZoneStamps;
    bool WasFinished = false;
};

struct ProgressStore {
    std::vector<ProgressRecord> Records; // in the map's order

    // Fails with the reason when the graph is not such a store.
    static Result<ProgressStore> FromGraph(const nrbf::Graph& graph);
    // A store in the reference writer's layouts, as the old release wrote it (for tests and tools).
    Result<nrbf::Graph> ToGraph() const;
};

// The old store at `path`: none when the file is missing; none with an error log line when it
// cannot be read or is not such a store.
std::optional<ProgressStore> ReadProgressFile(const std::filesystem::path& path);

} // namespace pg::legacy
