#pragma once
// Counters of diamond placements by tool shape, for a whole picture or one zone.
#include "base/Result.h"
#include "model/GameToolType.h"
#include "model/OrderedIntMap.h"
#include "base/BinaryStream.h"

#include <cstdint>
#include <optional>

namespace pg {

struct StampsAmount {
    // Stored size: version byte and three int32.
    static constexpr std::size_t RecordBytes = 13;

    std::int32_t amount1x1 = 0; // single cell
    std::int32_t amount1x3 = 0; // one wide, three high (TripleVerctical)
    std::int32_t amount3x1 = 0; // three wide, one high (TripleHorizontal)

    void Increment(GameToolType toolType);
    // Takes one stamp of that shape back (never below none).
    void Decrement(GameToolType toolType);
    void Reset() { *this = {}; }

    void Write(binary::Writer& writer) const;
    // The reader's error state carries any failure.
    static StampsAmount Read(binary::Reader& reader);

    friend bool operator==(const StampsAmount&, const StampsAmount&) = default;
};

struct ZoneStamps {
    // Smallest stored size: version, counters, two absent flags.
    static constexpr std::size_t MinRecordBytes = 1 + StampsAmount::RecordBytes + 2;

    StampsAmount stamps;
    std::optional<OrderedIntMap<StampsAmount>> numberStamps;
    std::optional<OrderedIntMap<StampsAmount>> numberTempStamps;

    StampsAmount& GetNumberStamps(std::int32_t number);
    StampsAmount& GetNumberTempStamps(std::int32_t number);

    void Write(binary::Writer& writer) const;
    static ZoneStamps Read(binary::Reader& reader);

    friend bool operator==(const ZoneStamps&, const ZoneStamps&) = default;
};

} // namespace pg
