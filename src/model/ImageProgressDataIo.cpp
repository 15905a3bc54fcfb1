// The binary form of a progress record (little-endian, 7-bit length strings; see BinaryStream.h).
#include "model/ImageProgressData.h"

namespace pg {

// Each optional part is a flag followed by its body only when present. Read takes the fields in
// exactly this order, so a change here needs the same change there.
void ImageProgressData::Write(binary::Writer& writer) const {
    // Room for the parts that can be large. The 5 is the longest 7-bit prefix of a 32-bit length,
    // the 8 covers width and height, and the 4 the preview's byte count. Number times, stamps and
    // zones are not counted.
    std::size_t size = FixedRecordBytes + 5 + Key.size();
    if (Progress) size += 8 + Progress->Cells().size();
    if (Preview) size += 4 + Preview->size();
    writer.Reserve(size);

    writer.U8(0);
    writer.String(Key);
    writer.Bool(Progress.has_value());
    if (Progress) {
        writer.I32(Progress->Width());
        writer.I32(Progress->Height());
        // No count is written for the cells; Read works it out as width × height.
        writer.Raw(Progress->Cells());
    }
    writer.Bool(Preview.has_value());
    if (Preview) {
        writer.I32(std::int32_t(Preview->size()));
        writer.Raw(*Preview);
    }
    writer.Bool(Started);
    writer.Bool(Finished);
    writer.F32(LevelTime);
    writer.I64(DateChange);
    writer.F32(PartTime);
    writer.Bool(NumberTime.has_value());
    if (NumberTime) {
        writer.I32(std::int32_t(NumberTime->size()));
        for (float t : *NumberTime) writer.F32(t);
    }
    writer.Bool(Stamps.has_value());
    if (Stamps) Stamps->Write(writer);
    writer.Bool(AllZoneStamps.has_value());
    if (AllZoneStamps) WriteEntries(writer, *AllZoneStamps);
    writer.Bool(WasFinished);
}

// Failures are collected in the reader and turned into an error at the end, so a half-read record
// is never returned. Optional blocks also ask reader.Ok() after their flag, so that a flag from a
// failed read opens no block.
Result<ImageProgressData> ImageProgressData::Read(binary::Reader& reader) {
    ImageProgressData data;
    reader.U8(); // version: written 0, never looked at
    data.Key = reader.String();
    // Flags are written as 0 or 1; like every boolean of the format, any other byte reads as true.
    auto flag = [&reader] { return reader.Bool(); };

    if (flag() && reader.Ok()) {
        std::int32_t width = reader.I32();
        std::int32_t height = reader.I32();
        if (reader.Ok() && (width < 0 || height < 0)) reader.Fail("negative grid size");
        // The product is taken in 64 bits: 65536 × 65536 would wrap to 0 in 32 bits and pass the
        // limit.
        if (reader.Ok() && std::int64_t(width) * height > ProgressGrid::MaxCells)
            reader.Fail("grid of " + std::to_string(width) + "x" + std::to_string(height) + " cells is too large");
        auto cells = reader.Raw(std::size_t(std::int64_t(width) * height));
        if (reader.Ok()) {
            data.Progress.emplace(width, height);
            data.Progress->AssignCells(cells.data(), cells.size());
        }
    }
    if (flag() && reader.Ok()) {
        std::int32_t count = reader.ReadCount(1, "preview byte");
        auto bytes = reader.Raw(std::size_t(count));
        if (reader.Ok()) data.Preview.emplace(bytes.begin(), bytes.end());
    }
    data.Started = flag();
    data.Finished = flag();
    data.LevelTime = reader.F32();
    std::int64_t date = reader.I64();
    // Brings the date into 1..MaxTicks − 1: a stored 0 or negative date becomes 1, and MaxTicks or
    // more becomes MaxTicks − 1.
    data.DateChange = date <= 0 ? 1 : date >= DateTime::MaxTicks ? DateTime::MaxTicks - 1 : date;
    data.PartTime = reader.F32();
    if (flag() && reader.Ok()) {
        // The 4 is the size of one float as Write stores it.
        std::int32_t count = reader.ReadCount(4, "number time");
        std::vector<float> times(static_cast<std::size_t>(count));
        for (float& t : times) t = reader.F32();
        if (reader.Ok()) data.NumberTime = std::move(times);
    }
    if (flag() && reader.Ok()) {
        StampsAmount stamps = StampsAmount::Read(reader);
        if (reader.Ok()) data.Stamps = stamps;
    }
    if (flag() && reader.Ok()) {
        auto zones = ReadEntries<ZoneStamps>(reader, ZoneStamps::MinRecordBytes, "zone");
        if (reader.Ok()) data.AllZoneStamps = std::move(zones);
    }
    data.WasFinished = flag();
    if (!reader.Ok()) return Error("not a progress record: " + reader.ErrorText());
    return data;
}

std::vector<std::uint8_t> ImageProgressData::ToBytes() const {
    binary::Writer writer;
    Write(writer);
    return writer.Take();
}

// Stricter than Read, which accepts an empty key and leaves what follows the record unread, so it
// can also take a record out of a longer stream. Here the bytes have to be one whole record and
// nothing else.
Result<ImageProgressData> ImageProgressData::FromBytes(std::span<const std::uint8_t> bytes) {
    binary::Reader reader(bytes);
    auto data = Read(reader);
    if (!data) return data;
    // A record file holds one record of a picture: it has a key and ends where the record ends
    // (a file of zeros or a record with something after it is not a record).
    if (data->Key.empty()) return Error("not a progress record: it has no picture key");
    if (reader.Remaining() > 0)
        return Error("not a progress record: " + std::to_string(reader.Remaining()) +
                     " bytes follow the record");
    return data;
}

} // namespace pg
