/*
 * Counts placed stamps by tool shape and turns the counts, for one total or for a zone with
 * optional maps per number, into a flat binary record and back. The zone's lookups create a
 * missing map, so even a lookup can change what is written later. Write and Read must keep the
 * same field order, because a record carries no field names.
 */
#include "model/StampsAmount.h"

#include <string>

namespace pg {

void StampsAmount::Increment(GameToolType toolType) {
    switch (toolType) {
    case GameToolType::Single: ++amount1x1; break;
    case GameToolType::TripleHorizontal: ++amount3x1; break;
    case GameToolType::TripleVerctical: ++amount1x3; break;
    }
}

void StampsAmount::Decrement(GameToolType toolType) {
    // Stops at zero, so two calls on a count of 1 leave 0, not -1; a negative count read from a
    // record also becomes 0.
    auto down = [](std::int32_t& n) { n = n > 0 ? n - 1 : 0; };
    switch (toolType) {
    case GameToolType::Single: down(amount1x1); break;
    case GameToolType::TripleHorizontal: down(amount3x1); break;
    case GameToolType::TripleVerctical: down(amount1x3); break;
    }
}

void StampsAmount::Write(binary::Writer& writer) const {
    writer.U8(0);
    // With the version byte this makes 1 + 3 × 4 = 13 bytes, the RecordBytes given to ReadEntries
    // below, so a new field must change that constant too.
    writer.I32(amount1x1);
    writer.I32(amount1x3);
    writer.I32(amount3x1);
}

StampsAmount StampsAmount::Read(binary::Reader& reader) {
    reader.U8(); // version, not used
    StampsAmount s;
    s.amount1x1 = reader.I32();
    s.amount1x3 = reader.I32();
    s.amount3x1 = reader.I32();
    return s;
}

StampsAmount& ZoneStamps::GetNumberStamps(std::int32_t number) {
    if (!numberStamps) numberStamps.emplace();
    return numberStamps->GetOrAdd(number);
}

StampsAmount& ZoneStamps::GetNumberTempStamps(std::int32_t number) {
    if (!numberTempStamps) numberTempStamps.emplace();
    return numberTempStamps->GetOrAdd(number);
}

namespace {

void WriteNumberMap(binary::Writer& writer, const std::optional<OrderedIntMap<StampsAmount>>& map) {
    // The flag keeps an absent map apart from an empty one.
    writer.Bool(map.has_value());
    if (map) WriteEntries(writer, *map);
}

std::optional<OrderedIntMap<StampsAmount>> ReadNumberMap(binary::Reader& reader) {
    // A flag that could not be read counts as no map, and no entries are tried after it.
    if (!reader.Bool() || !reader.Ok()) return std::nullopt;
    return ReadEntries<StampsAmount>(reader, StampsAmount::RecordBytes, "number");
}

} // namespace

void ZoneStamps::Write(binary::Writer& writer) const {
    writer.U8(0);
    stamps.Write(writer);
    WriteNumberMap(writer, numberStamps);
    WriteNumberMap(writer, numberTempStamps);
}

ZoneStamps ZoneStamps::Read(binary::Reader& reader) {
    reader.U8(); // version, not used
    ZoneStamps zone;
    zone.stamps = StampsAmount::Read(reader);
    zone.numberStamps = ReadNumberMap(reader);
    zone.numberTempStamps = ReadNumberMap(reader);
    return zone;
}

} // namespace pg
