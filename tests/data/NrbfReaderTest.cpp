/*
 * Tests the graph reader on stored samples, on small hand-made streams and on damaged data.
 * Samples are read, checked value by value, and written back to the same bytes, which shows that
 * the graph loses nothing. Hand-made streams come from Stream, which puts a valid header in front
 * so that a test can spell out just the records it is about. For bad input the rule is a failed
 * result and never a crash, and the last tests apply it to cut and randomly changed samples.
 */
#include "NrbfTestFiles.h"

#include "data/serialization/NrbfLookup.h"
#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"

#include <gtest/gtest.h>

#include <random>

using namespace pg;
using namespace pg::nrbf;

namespace {

// The reference points into the graph, so the graph must stay alive while it is used. If the root
// is not an object, the failure is recorded and an empty node is returned; it is static because a
// reference to a local one would dangle.
const ObjectNode& RootObject(const Graph& g) {
    static const ObjectNode none;
    const ObjectNode* root = Value::Of(g.Root).AsObject();
    EXPECT_NE(root, nullptr);
    return root ? *root : none;
}

} // namespace

TEST(NrbfReader, EverySampleReadsAndWritesBackTheSameBytes) {
    for (const auto& name : test::NrbfSampleNames()) {
        auto bytes = test::NrbfSample(name);
        std::size_t consumed = 0;
        auto graph = ReadGraph(bytes, &consumed);
        ASSERT_TRUE(graph.Ok()) << name << ": " << graph.Message();
        // Nothing may be left over: a reader that stopped early could still deliver a plausible
        // graph.
        EXPECT_EQ(consumed, bytes.size()) << name;
        auto written = WriteGraph(*graph);
        ASSERT_TRUE(written.Ok()) << name << ": " << written.Message();
        // Equal bytes mean that ids, record order and shared records were kept as well, not just
        // the values.
        EXPECT_EQ(*written, bytes) << name;
    }
}

TEST(NrbfReader, PrimitiveMembersKeepTheirValues) {
    auto graph = ReadGraph(test::NrbfSample("tvarney_primitives.bin"));
    ASSERT_TRUE(graph.Ok());
    const ObjectNode& root = RootObject(*graph);
    EXPECT_EQ(root.Class->Name, "TestData.Primitives");
    EXPECT_EQ(root.Class->Library, "Program, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(root.Get("bool_v")->AsBool(), true);
    EXPECT_EQ(root.Get("byte_v")->AsInt(), 75);
    EXPECT_EQ(root.Get("sbyte_v")->AsInt(), -39);
    EXPECT_EQ(root.Get("short_v")->AsInt(), -30754);
    EXPECT_EQ(root.Get("int_v")->AsInt(), -2019964829);
    // Larger than the biggest signed 32-bit number, 2147483647, so reading it as signed would turn
    // it negative.
    EXPECT_EQ(root.Get("uint_v")->AsInt(), 4082738291);
    EXPECT_EQ(root.Get("long_v")->AsInt(), -9122372936854775843);
    // Too large for a signed 64-bit number, so it is compared through its raw bits and not through
    // AsInt.
    EXPECT_EQ(root.Get("ulong_v")->Bits(), 17446744973709521615ull);
    // A float comes back as a double; casting it down again compares it at the precision it was
    // stored with.
    EXPECT_FLOAT_EQ(static_cast<float>(*root.Get("float_v")->AsDouble()), 745.01f);
    EXPECT_DOUBLE_EQ(*root.Get("double_v")->AsDouble(), 829.0192);
    // Its 28 digits are more than a double can hold, so the decimal is kept as text.
    EXPECT_EQ(*root.Get("decimal_v")->AsString(), "4310865659943.575646355933126");
    EXPECT_EQ(root.Get("datetime_v")->AsDateTicks(), 1010101010);
}

TEST(NrbfReader, ArraysListsAndMapsKeepTheirShape) {
    auto arrays = ReadGraph(test::NrbfSample("tvarney_binary_arrays.bin"));
    ASSERT_TRUE(arrays.Ok());
    const ArrayNode* rect = GetArray(RootObject(*arrays), "rect");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Lengths, (std::vector<std::int32_t>{5, 5}));
    // Row 1 of width 5 plus column 2 is item 7 in the flat list.
    EXPECT_EQ(rect->Items[1 * 5 + 2].AsInt(), 12); // [1, 2], last index fastest
    const ArrayNode* offset = GetArray(RootObject(*arrays), "rectOffset");
    // Arrays need not start at index 0; the lower bounds are kept next to the lengths.
    EXPECT_EQ(offset->LowerBounds, (std::vector<std::int32_t>{1, 1}));
    const ArrayNode* jagged = GetArray(RootObject(*arrays), "jagged");
    ASSERT_EQ(jagged->Items.size(), 5u);
    // A jagged array is an array of arrays, so a row has its own length, here 6 in an outer array
    // of 5.
    EXPECT_EQ(jagged->Items[4].AsArray()->Items.size(), 6u);

    auto list = ReadGraph(test::NrbfSample("touki_list_int32.bin"));
    ASSERT_TRUE(list.Ok());
    auto ints = ListItems(Value::Of(list->Root));
    ASSERT_TRUE(ints.Ok()) << ints.Message();
    std::vector<std::int64_t> values;
    for (const auto& v : *ints) values.push_back(*v.AsInt());
    EXPECT_EQ(values, (std::vector<std::int64_t>{1, 2, 3, 5, 8})); // capacity 8, size 5

    auto map = ReadGraph(test::NrbfSample("sharplearning_dict_string_int.bin"));
    ASSERT_TRUE(map.Ok());
    auto entries = DictionaryEntries(Value::Of(map->Root));
    ASSERT_TRUE(entries.Ok()) << entries.Message();
    ASSERT_EQ(entries->size(), 5u);
    EXPECT_EQ(*(*entries)[4].first.AsString(), "Test5");
    EXPECT_EQ((*entries)[4].second.AsInt(), 4);

    auto strings = ReadGraph(test::NrbfSample("tvarney_string_array.bin"));
    ASSERT_TRUE(strings.Ok());
    const ArrayNode* items = Value::Of(strings->Root).AsArray();
    ASSERT_EQ(items->Items.size(), 9u);
    EXPECT_TRUE(items->Items[2].IsNull());
    // Compares nodes and not text: two equal strings read separately would fail here.
    EXPECT_EQ(items->Items[7].GetNode(), items->Items[0].GetNode()); // the repeated string is shared
}

TEST(NrbfReader, ForwardReferencesAndSharedObjectsResolve) {
    auto graph = ReadGraph(test::NrbfSample("tvarney_game_data.bin"));
    ASSERT_TRUE(graph.Ok());
    const ObjectNode& root = RootObject(*graph);
    // ListItems works on the member's value and reports failure through its result, so it is
    // checked before the items are used.
    auto entities = ListItems(*root.Get("entities"));
    ASSERT_TRUE(entities.Ok()) << entities.Message();
    ASSERT_EQ(entities->size(), 2u);
    const ObjectNode* first = (*entities)[0].AsObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Class->Name, "TestData.Entity");
    // The second entity reuses the first one's class record and its empty name string.
    const ObjectNode* second = (*entities)[1].AsObject();
    EXPECT_EQ(second->Class, first->Class);
    EXPECT_EQ(first->Get("entityName")->GetNode(), second->Get("entityName")->GetNode());
    // Tiles are structs written in place; one of them points at the first entity.
    const ArrayNode* tiles = GetArray(*GetObject(root, "map"), "tiles");
    ASSERT_EQ(tiles->Items.size(), 100u);
    // The test does not depend on which tile holds the reference. It compares addresses, so a copy
    // of the entity with equal content would not count.
    bool found = false;
    for (const auto& tile : tiles->Items)
        if (tile.AsObject()->Get("entity")->AsObject() == first) found = true;
    EXPECT_TRUE(found);
}

namespace {

// A hand-made stream: header (root 1), then the given records, then message end.
std::vector<std::uint8_t> Stream(std::vector<std::uint8_t> records, bool end = true) {
    std::vector<std::uint8_t> s = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    for (auto b : records) s.push_back(b);
    // The end mark can be left off for the case that tests its absence.
    if (end) s.push_back(11);
    return s;
}

} // namespace

TEST(NrbfReader, HostileStreamsAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Apart from its named defect, a case is kept as plausible as possible, so that the intended
    // check has to catch it. In the huge array of nulls, for example, the length and the null
    // count use the same four bytes: they agree, and the size itself has to be refused. The
    // version case writes out its own header because Stream supplies a valid one.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"no header", {11}},
        {"wrong version", {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 11}},
        {"no root object", Stream({})},
        {"no message end", Stream({6, 1, 0, 0, 0, 1, 'a'}, false)},
        {"unknown record type", Stream({0x42})},
        {"method call record", Stream({21, 0, 0, 0, 0})},
        {"string longer than the data", Stream({6, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
        {"string length over 5 bytes", Stream({6, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"huge primitive array", Stream({15, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 8})},
        {"negative array length", Stream({16, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge object array of nulls", Stream({16, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 14, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"binary array dimensions overflow",
         Stream({7, 1, 0, 0, 0, 2, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 2})},
        {"binary array rank 0", Stream({7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2})},
        {"binary array rank 1000", Stream({7, 1, 0, 0, 0, 0, 0xE8, 3, 0, 0})},
        {"null run past the array's end", Stream({16, 1, 0, 0, 0, 2, 0, 0, 0, 13, 3})},
        {"null run of zero", Stream({16, 1, 0, 0, 0, 2, 0, 0, 0, 13, 0, 13, 2})},
        {"object id 0", Stream({6, 0, 0, 0, 0, 1, 'a'})},
        {"id used twice", Stream({16, 1, 0, 0, 0, 1, 0, 0, 0, 6, 1, 0, 0, 0, 1, 'a'})},
        {"reference to a missing id", Stream({16, 1, 0, 0, 0, 1, 0, 0, 0, 9, 7, 0, 0, 0})},
        {"class metadata of itself", Stream({1, 1, 0, 0, 0, 1, 0, 0, 0})},
        {"member count larger than the data", Stream({4, 1, 0, 0, 0, 1, 'C', 0xFF, 0xFF, 0xFF, 0x7F})},
        {"unknown library", Stream({5, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 9, 0, 0, 0})},
        {"invalid member type", Stream({4, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'a', 9})},
        {"invalid primitive type", Stream({4, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'a', 0, 4, 0})},
        {"null run as a member", Stream({2, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'a', 13, 2})},
        {"header inside the graph", Stream({16, 1, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"invalid char", Stream({16, 1, 0, 0, 0, 1, 0, 0, 0, 8, 3, 0xFF})},
    };
    for (const auto& c : cases) {
        auto graph = ReadGraph(c.bytes);
        // The reason for the refusal is not compared; the label tells which case got through.
        EXPECT_FALSE(graph.Ok()) << c.what;
    }
}

TEST(NrbfReader, AnyNonZeroBoolByteIsTrue) {
    // The last byte of the records is the member's value. It is 2, so a reader that compared with
    // 1 would return false.
    auto graph = ReadGraph(Stream({4, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'b', 0, 1, 2}));
    ASSERT_TRUE(graph.Ok()) << graph.Message();
    EXPECT_EQ(RootObject(*graph).Get("b")->AsBool(), true);
}

TEST(NrbfReader, ObjectsNestedInPlaceTooDeeplyAreRefused) {
    // A struct whose only member is an untyped value holding the next struct, 10,000 deep.
    std::vector<std::uint8_t> records = {2, 1, 0, 0, 0, 1, 'S', 1, 0, 0, 0, 1, 'n'};
    // Every pass adds one level: a record with a new id that refers back to the class of object 1
    // and leaves its own member open for the next.
    for (int i = 2; i < 10000; ++i) {
        records.push_back(1);
        // Writes the id as four bytes, lowest first: 300 becomes 44, 1, 0, 0.
        for (int k = 0; k < 4; ++k) records.push_back(static_cast<std::uint8_t>(i >> (8 * k)));
        records.insert(records.end(), {1, 0, 0, 0});
    }
    // Gives the innermost member a value, so the stream is complete and depth is the one ground
    // for refusing it.
    records.push_back(10);
    auto graph = ReadGraph(Stream(records));
    ASSERT_FALSE(graph.Ok());
    // The message is checked because a refusal for some other reason would also satisfy the line
    // before.
    EXPECT_NE(graph.Message().find("nested too deeply"), std::string::npos) << graph.Message();

    // Self-references through ids are fine: they make cycles, not depth.
    auto cycle = ReadGraph(Stream({2, 1, 0, 0, 0, 1, 'S', 1, 0, 0, 0, 1, 'n', 9, 1, 0, 0, 0}));
    ASSERT_TRUE(cycle.Ok()) << cycle.Message();
    const ObjectNode& root = RootObject(*cycle);
    // The member leads back to the very same node, so code that walks a graph must expect cycles.
    EXPECT_EQ(root.Get("n")->AsObject(), &root);
}

TEST(NrbfReader, EveryTruncationOfEverySampleIsRefused) {
    for (const auto& name : test::NrbfSampleNames()) {
        auto bytes = test::NrbfSample(name);
        // Runs from the empty stream to one byte short of the whole, leaving out the full length
        // because that one is valid. The cost grows with the square of a sample's size.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            auto graph = ReadGraph(std::span<const std::uint8_t>(bytes.data(), size));
            ASSERT_FALSE(graph.Ok()) << name << " cut at " << size;
        }
    }
}

TEST(NrbfReader, RandomlyDamagedSamplesNeverCrash) {
    // Run under the sanitizer build this finds out-of-bounds reads, leaks and runaway allocations.
    std::mt19937 random(20261222);
    std::size_t read = 0;
    for (const auto& name : test::NrbfSampleNames()) {
        const auto original = test::NrbfSample(name);
        for (int round = 0; round < 400; ++round) {
            auto bytes = original;
            // Between one and four changes: few enough that some streams stay readable and reach
            // the write check below.
            int changes = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c) {
                // The remainder needs a sample of at least one byte.
                std::size_t at = random() % bytes.size();
                // Three kinds of damage: a random byte, a single flipped bit, and an extreme byte.
                // The extreme ones readily turn lengths and counts into negative or huge numbers,
                // which random bytes hit less often.
                switch (random() % 3) {
                case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
                case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
                default: bytes[at] = (random() % 2) ? 0xFF : 0x7F; break;
                }
            }
            auto graph = ReadGraph(bytes);
            // A refusal is a good outcome here; the test goes on with what was still readable.
            if (!graph.Ok()) continue;
            ++read;
            // Whatever reads must also write and read back.
            auto written = WriteGraph(*graph);
            // A graph the writer refuses is passed over; if it does write one, the reader must
            // accept the result.
            if (written.Ok()) {
                EXPECT_TRUE(ReadGraph(*written).Ok()) << name << " round " << round;
            }
        }
    }
    // Without this, a reader that refused everything would pass, and the write check would never
    // have run.
    EXPECT_GT(read, 0u); // some damage (inside values) leaves a valid stream
}
