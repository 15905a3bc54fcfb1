/*
 * Checks that graphs made with GraphBuilder are written in the layout of stored sample files, read
 * back whole, and can be searched by member name. Values are built first, one of them becomes the
 * root, WriteGraph turns the graph into bytes, and ReadGraph with the lookup helpers takes them
 * apart again. Byte comparison with samples fixes the layout, while round trips cover what the
 * samples do not hold. A builder's graph must have a root before it is written.
 */
#include "NrbfTestFiles.h"

#include "data/serialization/NrbfBuilder.h"
#include "data/serialization/NrbfLookup.h"
#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"

#include <gtest/gtest.h>

using namespace pg;
using namespace pg::nrbf;

namespace {

// Makes root the graph's root, replacing any earlier one, so a builder can be used for several
// writes. The root must be a value that has a node, not a plain number. A failed write is recorded
// and gives an empty vector, so the caller's comparison fails and the test goes on.
std::vector<std::uint8_t> Write(GraphBuilder& b, Value root) {
    b.GetGraph().Root = root.GetNode();
    auto bytes = WriteGraph(b.GetGraph());
    EXPECT_TRUE(bytes.Ok()) << bytes.Message();
    return bytes.Ok() ? *bytes : std::vector<std::uint8_t>{};
}

} // namespace

// Comparing whole files also pins what a lookup would not show, such as spare capacity, record
// order and ids.
TEST(NrbfBuilder, ListsAndMapsComeOutAsTheReferenceWriterLaysThemOut) {
    {
        GraphBuilder b;
        std::vector<Value> items;
        for (int v : {1, 2, 3, 5, 8}) items.push_back(Value::Int32(v));
        EXPECT_EQ(Write(b, b.List(TypeRef::Primitive(PrimitiveType::Int32), items)), test::NrbfSample("touki_list_int32.bin"));
    }
    {
        GraphBuilder b;
        Value list = b.List(TypeRef::String(), {b.String("Bob"), b.String("Rob")});
        EXPECT_EQ(Write(b, list), test::NrbfSample("nrbfrs_list_string.bin"));
    }
    {
        GraphBuilder b;
        std::vector<std::pair<Value, Value>> entries;
        // The keys run from "Test1" to "Test5" with values 0 to 4, and their order must match the
        // sample too.
        for (int i = 0; i < 5; ++i) entries.emplace_back(b.String("Test" + std::to_string(i + 1)), Value::Int32(i));
        Value map = b.Dictionary(TypeRef::String(), TypeRef::Primitive(PrimitiveType::Int32), entries);
        EXPECT_EQ(Write(b, map), test::NrbfSample("sharplearning_dict_string_int.bin"));
    }
}

TEST(NrbfBuilder, CollectionSizesFollowTheReferenceRuntime) {
    EXPECT_EQ(DictionaryHashSize(0), 0);
    // The size is the first in the sequence that is not below the count: 3 still fits 3, 4 moves
    // on to 7, and 8 is past 7 and so gets 17.
    EXPECT_EQ(DictionaryHashSize(3), 3);
    EXPECT_EQ(DictionaryHashSize(4), 7);
    EXPECT_EQ(DictionaryHashSize(8), 17);
    EXPECT_EQ(DictionaryHashSize(5000), 8419); // 3, 7, 17, 89, 197, 431, 919, 1931, 4049, 8419
    GraphBuilder b;
    auto list = b.List(TypeRef::String(), std::vector<Value>(9, Value()));
    EXPECT_EQ(GetArray(*list.AsObject(), "_items")->Items.size(), 16u); // 4, 8, 16
    // A long run of empty slots is written as one multiple-null record and reads back whole.
    auto sparse = b.List(TypeRef::String(), std::vector<Value>(300, Value()));
    auto bytes = Write(b, sparse);
    // The backing array has 512 slots, so even one byte for each empty slot would break this
    // limit.
    EXPECT_LT(bytes.size(), 300u);
    auto read = ReadGraph(bytes);
    ASSERT_TRUE(read.Ok()) << read.Message();
    EXPECT_EQ(GetArray(*Value::Of(read->Root).AsObject(), "_items")->Items.size(), 512u);
    // ListItems stops at the list's size and leaves out the spare slots: 300 of 512.
    EXPECT_EQ(ListItems(Value::Of(read->Root))->size(), 300u);
    auto empty = b.List(TypeRef::String(), {});
    // An empty list gets no capacity at all; the growth 4, 8, 16 begins with the first item.
    EXPECT_EQ(GetArray(*empty.AsObject(), "_items")->Items.size(), 0u);
    // A map that never held an entry has no pair array member at all.
    auto map = b.Dictionary(TypeRef::String(), TypeRef::String(), {});
    EXPECT_EQ(map.AsObject()->Class->MemberNames, (std::vector<std::string>{"Version", "Comparer", "HashSize"}));
    auto entries = DictionaryEntries(map);
    // The absent member has to be taken as an empty map, not as an error.
    ASSERT_TRUE(entries.Ok());
    EXPECT_TRUE(entries->empty());
}

TEST(NrbfBuilder, ObjectsOfOneClassShareTheirRecordAndRoundTrip) {
    GraphBuilder b;
    const std::string lib = "Shop, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    auto item = b.Class("Shop.Item", lib,
                        {{"Name", MemberType::String()},
                         {"Price", MemberType::Of(PrimitiveType::Double)},
                         {"Added", MemberType::Of(PrimitiveType::DateTime)},
                         {"Grade", MemberType::Of(PrimitiveType::Char)},
                         {"Boxed", MemberType::Object()}});
    // Asking again with the same name, library and members must return the existing class; a
    // second one would cost a second class record.
    EXPECT_EQ(b.Class("Shop.Item", lib, {{"Name", MemberType::String()},
                                         {"Price", MemberType::Of(PrimitiveType::Double)},
                                         {"Added", MemberType::Of(PrimitiveType::DateTime)},
                                         {"Grade", MemberType::Of(PrimitiveType::Char)},
                                         {"Boxed", MemberType::Object()}}),
              item);
    // One string node goes into all three objects, so the identity check after reading can tell a
    // shared string from equal copies.
    Value shared = b.String("pen");
    std::vector<Value> items;
    // Price and date grow with i, and Boxed is filled for i = 1 alone, so an object that took its
    // neighbour's values would be noticed.
    for (int i = 0; i < 3; ++i)
        items.push_back(Value::Of(b.Object(item, {shared, Value::Double(1.5 * i), Value::DateTime(638000000000000000 + i, 1),
                                                  Value::Char(U'é'), i == 1 ? Value::Int64(-5) : Value()})));
    auto bytes = Write(b, b.List(TypeRef::Class("Shop.Item", lib), items));
    auto graph = ReadGraph(bytes);
    ASSERT_TRUE(graph.Ok()) << graph.Message();
    auto read = ListItems(Value::Of(graph->Root));
    ASSERT_TRUE(read.Ok()) << read.Message();
    ASSERT_EQ(read->size(), 3u);
    const ObjectNode* first = (*read)[0].AsObject();
    const ObjectNode* second = (*read)[1].AsObject();
    EXPECT_EQ(first->Class, second->Class);
    EXPECT_EQ(first->Get("Name")->GetNode(), second->Get("Name")->GetNode());
    EXPECT_EQ(second->Get("Price")->AsDouble(), 1.5);
    EXPECT_EQ(second->Get("Added")->AsDateTicks(), 638000000000000001);
    // The kind sits in the top two bits above the ticks. AsDateTicks leaves it out, so it needs a
    // check of its own.
    EXPECT_EQ(second->Get("Added")->Bits() >> 62, 1u);
    EXPECT_EQ(second->Get("Grade")->Bits(), static_cast<std::uint64_t>(U'é'));
    // The member is declared as an object, so the number's own type has to travel with the value.
    EXPECT_EQ(second->Get("Boxed")->AsInt(), -5);
    EXPECT_TRUE(first->Get("Boxed")->IsNull());
    // Writing what was read gives the same bytes again.
    auto again = WriteGraph(*graph);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(*again, bytes);
}

TEST(NrbfBuilder, InconsistentGraphsAreNotWritten) {
    GraphBuilder b;
    auto cls = b.Class("C", "", {{"n", MemberType::Of(PrimitiveType::Int32)}});
    // The builder accepts a string for an Int32 member; the mismatch comes out when the graph is
    // written.
    b.GetGraph().Root = b.Object(cls, {b.String("not a number")});
    EXPECT_FALSE(WriteGraph(b.GetGraph()).Ok());
    // A graph without a root is refused as well.
    Graph empty;
    EXPECT_FALSE(WriteGraph(empty).Ok());
}

TEST(NrbfLookup, MembersAreFoundUnderEveryUsualSpelling) {
    GraphBuilder b;
    const std::vector<std::string> spellings = {"Key", "key", "_key", "_Key", "m_key", "<Key>k__BackingField"};
    for (const auto& spelling : spellings) {
        // "Other" comes first, so a lookup that just took the first string member would return the
        // wrong text.
        auto cls = b.Class("R", "", {{"Other", MemberType::String()}, {spelling, MemberType::String()}});
        ObjectNode* object = b.Object(cls, {b.String("other"), b.String("value")});
        const std::string* found = GetString(*object, "Key");
        ASSERT_NE(found, nullptr) << spelling;
        EXPECT_EQ(*found, "value") << spelling;
        // The tail of a name is not a match: "ey" must not find "Key" or "_key".
        EXPECT_EQ(GetString(*object, "ey"), nullptr);
    }
    // An exact match wins over a looser one.
    auto cls = b.Class("R2", "", {{"key", MemberType::Of(PrimitiveType::Int32)}, {"Key", MemberType::Of(PrimitiveType::Int32)}});
    ObjectNode* object = b.Object(cls, {Value::Int32(1), Value::Int32(2)});
    // "key" is declared first, yet 2 is returned, so declaration order does not outrank exact
    // spelling.
    EXPECT_EQ(GetInt(*object, "Key"), 2);
    // No member is called "_key", so a looser match decides, and it prefers "key" with the same
    // case to "Key".
    EXPECT_EQ(GetInt(*object, "_key"), 1);
    EXPECT_EQ(GetBool(*object, "Key"), std::nullopt); // wrong kind
}
