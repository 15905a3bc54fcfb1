/*
 * Fixes the binary form of a progress record, byte by byte, and what the reader refuses. ToBytes
 * writes the fields in one set order, with a flag byte before each optional part; FromBytes reads
 * them back and answers with an error when the bytes cannot be a record. Some tests compare whole
 * round trips, while others patch single bytes at computed offsets. Those offsets hold for the
 * one-byte key "k", so a change to the layout means working them out again.
 */
#include "model/ImageProgressData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pg;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Fills every optional part, so that round trips and cuts pass through each section. Fields are
// set directly instead of through SetPixel, which would change the date and flags by itself.
ImageProgressData FullRecord() {
    ImageProgressData data("flower_12");
    data.Progress.emplace(3, 2);
    data.Progress->Set(0, 0, true);
    data.Progress->Set(2, 1, true);
    // The preview is stored as plain bytes and not decoded on reading: these seven are not a whole
    // PNG and still come back.
    data.Preview = Bytes{0x89, 'P', 'N', 'G', 1, 2, 3};
    data.Started = true;
    data.LevelTime = 61.25f;
    data.DateChange = DateTime::FromParts(2024, 1, 31, 23, 59, 58).Ticks;
    data.PartTime = 4.5f;
    data.NumberTime = std::vector<float>{0, 1.5f, 2.25f};
    data.GetStampsAmount() = {5, 6, 7};
    // This reference is done with before zone 0 is added below, so nothing here depends on whether
    // adding a zone moves the others.
    ZoneStamps& zone = data.GetZoneStamps(3);
    zone.stamps = {1, 2, 3};
    zone.GetNumberStamps(2) = {4, 0, 1};
    data.GetZoneStamps(0).GetNumberTempStamps(1) = {9, 9, 9};
    data.WasFinished = true;
    return data;
}

// Compares field by field so that a failure names the field. Floats are compared exactly, because
// their bits are stored unchanged. A new stored field needs its own line here.
void ExpectSame(const ImageProgressData& a, const ImageProgressData& b) {
    EXPECT_EQ(a.Key, b.Key);
    EXPECT_EQ(a.Progress, b.Progress);
    EXPECT_EQ(a.Preview, b.Preview);
    EXPECT_EQ(a.Started, b.Started);
    EXPECT_EQ(a.Finished, b.Finished);
    EXPECT_EQ(a.LevelTime, b.LevelTime);
    EXPECT_EQ(a.DateChange, b.DateChange);
    EXPECT_EQ(a.PartTime, b.PartTime);
    EXPECT_EQ(a.NumberTime, b.NumberTime);
    EXPECT_EQ(a.Stamps, b.Stamps);
    EXPECT_EQ(a.AllZoneStamps, b.AllZoneStamps);
    EXPECT_EQ(a.WasFinished, b.WasFinished);
}

void Append(Bytes& b, std::initializer_list<std::uint8_t> more) { b.insert(b.end(), more); }

} // namespace

TEST(ProgressRecordIo, BareRecordIs26BytesPlusTheKey) {
    struct Case {
        std::string key;
        std::size_t size;
    };
    // The 26 bytes are version 1, key length 1, grid and preview flags 2, Started and Finished 2,
    // LevelTime 4, DateChange 8, PartTime 4, three more flags and WasFinished. The key is counted
    // in UTF-8 bytes, 8 for the four Cyrillic letters, and its length takes 7 bits per byte, so
    // 128 needs a second one.
    const Case cases[] = {
        {"", 26}, {"abc", 29}, {"ключ", 34}, {std::string(127, 'k'), 26 + 127}, {std::string(128, 'k'), 27 + 128},
    };
    for (const auto& c : cases) {
        ImageProgressData data(c.key);
        Bytes bytes = data.ToBytes();
        EXPECT_EQ(bytes.size(), c.size) << c.key.size() << "-byte key";
        if (c.key.empty()) {
            // The layout reads, but a record file always belongs to a picture.
            binary::Reader reader(bytes);
            EXPECT_TRUE(ImageProgressData::Read(reader).Ok());
            // The empty key is refused by FromBytes, not by Read, so code that calls Read directly
            // has to check for it.
            EXPECT_FALSE(ImageProgressData::FromBytes(bytes).Ok());
            continue;
        }
        auto back = ImageProgressData::FromBytes(bytes);
        ASSERT_TRUE(back.Ok()) << back.Message();
        EXPECT_EQ(back->Key, c.key);
        EXPECT_FALSE(back->Progress || back->Preview || back->NumberTime || back->Stamps || back->AllZoneStamps);
    }
}

TEST(ProgressRecordIo, WritesTheDocumentedLayout) {
    ImageProgressData data("k");
    data.Progress.emplace(2, 1);
    data.Progress->Set(1, 0, true);
    data.Started = true;
    data.LevelTime = 1.0f;
    // Eight different bytes show the order in the file: the lowest byte comes first, as in all the
    // numbers here.
    data.DateChange = 0x0102030405060708;
    data.PartTime = -2.0f;
    data.NumberTime = std::vector<float>{0.5f};
    data.GetStampsAmount() = {1, 2, 3};
    data.GetZoneStamps(7).GetNumberStamps(4) = {0, 0, 1};
    Bytes expected;
    Append(expected, {0, 1, 'k'});                          // version, key
    // The flag, then width and height as four bytes each, then one byte per cell.
    Append(expected, {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1});    // grid 2 × 1: cells (0,0) (1,0)
    Append(expected, {0, 1, 0});                            // no preview, started, not finished
    Append(expected, {0, 0, 0x80, 0x3f});                   // LevelTime 1.0
    Append(expected, {8, 7, 6, 5, 4, 3, 2, 1});             // DateChange
    Append(expected, {0, 0, 0, 0xc0});                      // PartTime -2.0
    Append(expected, {1, 1, 0, 0, 0, 0, 0, 0, 0x3f});       // number times [0.5]
    // After the flag, a set of counters takes 13 bytes: a zero byte and three four-byte numbers.
    Append(expected, {1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}); // picture counters
    Append(expected, {1, 1, 0, 0, 0, 7, 0, 0, 0});          // one zone, index 7
    // A zero byte that opens the zone record, then the 13 bytes of its own counters. With the two
    // flags for number counters and temporary counters, an empty zone takes 16 bytes.
    Append(expected, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // its counters
    Append(expected, {1, 1, 0, 0, 0, 4, 0, 0, 0});          // one number counter for number 4
    Append(expected, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}); // amount3x1 = 1
    Append(expected, {0});                                  // no temporary counters
    Append(expected, {0});                                  // WasFinished
    Bytes actual = data.ToBytes();
    // Sizes must match before the loop, which indexes both arrays by the same i. The casts to int
    // make a failure print numbers instead of characters.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(int(actual[i]), int(expected[i])) << "byte " << i;
}

TEST(ProgressRecordIo, FullRecordRoundTripsByteForByte) {
    ImageProgressData data = FullRecord();
    Bytes bytes = data.ToBytes();
    auto back = ImageProgressData::FromBytes(bytes);
    ASSERT_TRUE(back.Ok()) << back.Message();
    ExpectSame(*back, data);
    // The file holds only the cells, so the number of filled ones has to be worked out again on
    // reading.
    EXPECT_EQ(back->Progress->FilledCount(), 2);
    EXPECT_EQ(back->ToBytes(), bytes);
}

TEST(ProgressRecordIo, AnyNonZeroFlagByteReadsAsTrue) {
    // The layout above with every flag written as 2 (or 0xff) instead of 1: the same record.
    ImageProgressData data("k");
    data.Progress.emplace(2, 1);
    data.Progress->Set(1, 0, true);
    data.Started = true;
    data.WasFinished = true;
    // Any tick count that reading leaves alone will do; 0 would come back as 1 and the records
    // would differ.
    data.DateChange = 5;
    data.GetStampsAmount() = {1, 2, 3};
    Bytes bytes = data.ToBytes();
    // Offsets for key "k": grid flag 3, cells 12-13, preview flag 14, Started 15, Finished 16,
    // number-time flag 33, picture-counter flag 34, zone flag 48, WasFinished 49.
    ASSERT_EQ(bytes.size(), 50u);
    // The 50 bytes are 27 for the bare record with its key, 10 for the grid's sides and cells, and
    // 13 for the picture counters.
    bytes[3] = 2;
    // A cell is a flag too: this is (1, 0), the filled one.
    bytes[13] = 0xff;
    bytes[15] = 2;
    bytes[34] = 7;
    bytes[49] = 0x80;
    auto back = ImageProgressData::FromBytes(bytes);
    ASSERT_TRUE(back.Ok()) << back.Message();
    ExpectSame(*back, data);
    EXPECT_EQ(back->ToBytes(), data.ToBytes()) << "written back as 0 and 1";
}

TEST(ProgressRecordIo, TickCountsAreClampedOnReading) {
    struct Case {
        std::int64_t stored, read;
    };
    // A date out of range does not spoil the record; it is moved to the nearest value from 1 to
    // MaxTicks - 1.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{638400000000000000, 638400000000000000},
                   Case{DateTime::MaxTicks - 1, DateTime::MaxTicks - 1}, Case{DateTime::MaxTicks, DateTime::MaxTicks - 1},
                   Case{INT64_MAX, DateTime::MaxTicks - 1}}) {
        ImageProgressData data("t");
        data.DateChange = c.stored;
        EXPECT_EQ(ImageProgressData::FromBytes(data.ToBytes())->DateChange, c.read) << c.stored;
    }
}

// Cuts at every length from nothing to one byte short, so even a record that lacks only its final
// WasFinished byte is refused.
TEST(ProgressRecordIo, EveryTruncationIsRefused) {
    Bytes bytes = FullRecord().ToBytes();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        auto r = ImageProgressData::FromBytes(std::span(bytes).first(cut));
        EXPECT_FALSE(r.Ok()) << "a " << cut << "-byte prefix read as a record";
    }
}

TEST(ProgressRecordIo, ImpossibleCountsAreRefused) {
    // Offsets in the bare record of key "k": grid flag at 3, preview flag at 4, number-time flag
    // at 23, picture-counter flag at 24, zone flag at 25.
    auto bare = [] { return ImageProgressData("k").ToBytes(); };
    // Turns on the flag at this offset and puts the bytes of the optional part right behind it.
    // The array is taken by value, so each case starts from its own copy.
    auto withAt = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> insert) {
        b[at] = 1;
        b.insert(b.begin() + std::ptrdiff_t(at) + 1, insert);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Numbers are stored low byte first: 01 10 00 00 is 4097, one above the limit. The 100 x 100
    // grid is within the limit but needs 10000 cell bytes where 23 are left. In the key lengths,
    // 0x90 0x4e means 16 + 78 * 128 = 10000, and a fifth byte of 0x7f reaches past 32 bits.
    const Case cases[] = {
        {"negative grid width", withAt(bare(), 3, {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0})},
        {"grid above 4096 x 4096", withAt(bare(), 3, {0x01, 0x10, 0, 0, 0x00, 0x10, 0, 0})},
        {"grid larger than the data", withAt(bare(), 3, {100, 0, 0, 0, 100, 0, 0, 0})},
        {"negative preview size", withAt(bare(), 4, {0xfe, 0xff, 0xff, 0xff})},
        {"preview larger than the data", withAt(bare(), 4, {0, 0, 0, 0x7f})},
        {"negative number-time count", withAt(bare(), 23, {0xff, 0xff, 0xff, 0xff})},
        {"number times beyond the data", withAt(bare(), 23, {0, 0, 0, 1})},
        {"zone count beyond the data", withAt(bare(), 25, {0xff, 0xff, 0xff, 0x0f})},
        {"bad 7-bit key length", Bytes{0, 0xff, 0xff, 0xff, 0xff, 0x7f, 0}},
        {"key longer than the data", Bytes{0, 0x90, 0x4e, 'a'}},
        {"empty file", Bytes{}},
    };
    for (const auto& c : cases) {
        auto r = ImageProgressData::FromBytes(c.bytes);
        EXPECT_FALSE(r.Ok()) << c.what;
        if (!r.Ok()) {
            // The wording shows that the reader itself turned the bytes down.
            EXPECT_NE(r.Message().find("not a progress record"), std::string::npos) << r.Message();
        }
    }
}

TEST(ProgressRecordIo, ZoneCountedTwiceIsRefused) {
    ImageProgressData data("k");
    data.GetZoneStamps(1);
    data.GetZoneStamps(2);
    Bytes bytes = data.ToBytes();
    // Second zone's index follows the first zone's 16-byte record; make it 1 as well.
    const std::size_t firstIndex = 25 + 1 + 4;
    // Confirms the computed offset before anything is patched: zone flag at 25, four bytes of
    // count, then the index at 30.
    ASSERT_EQ(bytes[firstIndex], 1);
    // The second index is at 30 + 4 + 16 = 50. Its low byte comes first, so changing this single
    // byte turns 2 into 1.
    bytes[firstIndex + 4 + ZoneStamps::MinRecordBytes] = 1;
    auto r = ImageProgressData::FromBytes(bytes);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.Message().find("zone 1 counted twice"), std::string::npos) << r.Message();
}

// Two records are written back to back and read in the same order with nothing between them. If
// either read took a byte too many or too few, the second record or the final count of remaining
// bytes would be wrong. The -2 shows that counters are signed.
TEST(ProgressRecordIo, StampRecordsStandAlone) {
    binary::Writer writer;
    StampsAmount{1, -2, 3}.Write(writer);
    EXPECT_EQ(writer.Bytes().size(), StampsAmount::RecordBytes);
    ZoneStamps zone;
    zone.GetNumberTempStamps(5) = {7, 8, 9};
    zone.Write(writer);
    binary::Reader reader(writer.Bytes());
    EXPECT_EQ(StampsAmount::Read(reader), (StampsAmount{1, -2, 3}));
    EXPECT_EQ(ZoneStamps::Read(reader), zone);
    EXPECT_TRUE(reader.Finish().Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
}
