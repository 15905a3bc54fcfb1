/*
 * Pushes JSON text through json::ReadDocument into a sample record, and sends records back out
 * through json::Write and json::Dump. The record's field table and the enumeration's name table
 * tell the codec what to read and write. Failure has two levels. A document that does not parse,
 * or whose top level is of the wrong kind, returns false and leaves the target alone. A bad member
 * or element inside a good document is passed over, and the call still returns true.
 */
#include "platform/json/JsonCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace pg;

namespace {

// No enumerator has the value 2, so a test can tell a defined number from one that merely lies
// between the smallest and the largest.
enum class Size { small = 0, medium = 1, large = 3 };
inline constexpr json::EnumName<Size> kSizeNames[] = {
    {Size::small, "small"}, {Size::medium, "medium"}, {Size::large, "large"}};
// The unnamed parameter serves only to pick this overload. A template in the header, included
// before this function exists, can find it only through argument-dependent lookup, so it has to
// stay in the namespace of Size.
constexpr std::span<const json::EnumName<Size>> JsonEnumNames(Size) { return kSizeNames; }

// Holds one member for each kind of value under test. The initializers are what a check sees when
// a member was skipped.
struct Entry {
    std::string Key;
    std::int32_t Count = 0;
    std::int64_t Stamp = 0;
    bool Flag = false;
    double Ratio = 0;
    Size Kind = Size::small;
    std::vector<std::string> Tags;

    // Pairs each JSON name with the member it fills. A new member of Entry needs a line here too,
    // or the codec does not know of it.
    static constexpr auto JsonFields() {
        return std::tuple{json::Field("key", &Entry::Key), json::Field("count", &Entry::Count),
                          json::Field("stamp", &Entry::Stamp), json::Field("flag", &Entry::Flag),
                          json::Field("ratio", &Entry::Ratio), json::Field("kind", &Entry::Kind),
                          json::Field("tags", &Entry::Tags)};
    }
};

// A refused text is recorded as a failure but the entry is still returned, because the ASSERT
// macros cannot be used in a function that returns a value. The text is added to the message to
// identify the case.
Entry ReadEntry(const std::string& text) {
    Entry entry;
    EXPECT_TRUE(json::ReadDocument(text, entry)) << text;
    return entry;
}

} // namespace

TEST(JsonCodec, MembersAreReadLenientlyOneByOne) {
    // A plain function pointer takes only lambdas without captures, so each check can look at
    // nothing but the entry it is given.
    struct Case {
        const char* json;
        void (*check)(const Entry&);
    };
    // Every case reads into a fresh Entry, so an expected 0, false or empty means nothing was
    // stored. The limits follow the member's type: 3000000000 is above the 32-bit maximum of
    // 2147483647, so count stays 0 while stamp takes it, and 18446744073709551615 is too large
    // even for stamp. Text must be a number as a whole: "12x" is not read as 12.
    const Case cases[] = {
        {R"({"KEY":"a","Count":4,"sTaMp":9})", [](const Entry& e) { EXPECT_EQ(e.Key, "a"); EXPECT_EQ(e.Count, 4); EXPECT_EQ(e.Stamp, 9); }},
        // A member of the wrong kind keeps its default; the members after it are still read.
        {R"({"count":{"x":1},"key":"b","tags":"nope","flag":true})", [](const Entry& e) { EXPECT_EQ(e.Count, 0); EXPECT_EQ(e.Key, "b"); EXPECT_TRUE(e.Tags.empty()); EXPECT_TRUE(e.Flag); }},
        {R"({"key":null,"count":null,"kind":null,"tags":null})", [](const Entry& e) { EXPECT_EQ(e.Key, ""); EXPECT_EQ(e.Count, 0); EXPECT_EQ(e.Kind, Size::small); }},
        {R"({"unknown":[1,2],"key":"c"})", [](const Entry& e) { EXPECT_EQ(e.Key, "c"); }},
        // Enumerations: by name in any case, by defined number, by numeric text; others skipped.
        {R"({"kind":"LARGE"})", [](const Entry& e) { EXPECT_EQ(e.Kind, Size::large); }},
        {R"({"kind":1})", [](const Entry& e) { EXPECT_EQ(e.Kind, Size::medium); }},
        {R"({"kind":"3"})", [](const Entry& e) { EXPECT_EQ(e.Kind, Size::large); }},
        {R"({"kind":2})", [](const Entry& e) { EXPECT_EQ(e.Kind, Size::small); }},
        {R"({"kind":"giant"})", [](const Entry& e) { EXPECT_EQ(e.Kind, Size::small); }},
        {R"({"kind":1.5})", [](const Entry& e) { EXPECT_EQ(e.Kind, Size::small); }},
        // Integers: integral numbers in range and decimal text; fractions and overflow skipped.
        {R"({"count":"12","stamp":"-7"})", [](const Entry& e) { EXPECT_EQ(e.Count, 12); EXPECT_EQ(e.Stamp, -7); }},
        {R"({"count":2.0})", [](const Entry& e) { EXPECT_EQ(e.Count, 2); }},
        {R"({"count":2.5})", [](const Entry& e) { EXPECT_EQ(e.Count, 0); }},
        {R"({"count":3000000000,"stamp":3000000000})", [](const Entry& e) { EXPECT_EQ(e.Count, 0); EXPECT_EQ(e.Stamp, 3000000000); }},
        {R"({"stamp":18446744073709551615})", [](const Entry& e) { EXPECT_EQ(e.Stamp, 0); }},
        {R"({"stamp":1e300,"count":"12x"})", [](const Entry& e) { EXPECT_EQ(e.Stamp, 0); EXPECT_EQ(e.Count, 0); }},
        {R"({"flag":1})", [](const Entry& e) { EXPECT_TRUE(e.Flag); }},
        {R"({"flag":"True"})", [](const Entry& e) { EXPECT_TRUE(e.Flag); }},
        {R"({"flag":"yes"})", [](const Entry& e) { EXPECT_FALSE(e.Flag); }},
        {R"({"ratio":"0.25"})", [](const Entry& e) { EXPECT_DOUBLE_EQ(e.Ratio, 0.25); }},
        // A key published as a number names the same picture as its decimal text.
        {R"({"key":1643264137996})", [](const Entry& e) { EXPECT_EQ(e.Key, "1643264137996"); }},
        // Array elements: null and unreadable ones are dropped, the rest kept in order.
        {R"({"tags":["a",null,{},"b",3]})", [](const Entry& e) { EXPECT_EQ(e.Tags, (std::vector<std::string>{"a", "b", "3"})); }},
        // Two spellings of one member: applied in order, an unreadable later one changes nothing.
        {R"({"key":"first","KEY":"second"})", [](const Entry& e) { EXPECT_EQ(e.Key, "second"); }},
        {R"({"key":"first","KEY":{}})", [](const Entry& e) { EXPECT_EQ(e.Key, "first"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        c.check(ReadEntry(c.json));
    }
}

// The same list goes through all the refusals, so one look at its size and key afterwards shows
// that none of them touched it.
TEST(JsonCodec, DocumentsOfTheWrongTopLevelAreRefused) {
    Entry kept;
    kept.Key = "kept";
    std::vector<Entry> list{kept};
    EXPECT_FALSE(json::ReadDocument("{}", list));
    EXPECT_FALSE(json::ReadDocument("<html><body>502 Bad Gateway</body></html>", list));
    EXPECT_FALSE(json::ReadDocument("", list));
    EXPECT_FALSE(json::ReadDocument("[1,2", list));
    // A bare null is valid JSON but no array, so it is refused here, whereas a null member inside
    // a good object is merely skipped.
    EXPECT_FALSE(json::ReadDocument("null", list));
    ASSERT_EQ(list.size(), 1u) << "a refused document leaves the old value";
    EXPECT_EQ(list[0].Key, "kept");

    Entry entry;
    EXPECT_FALSE(json::ReadDocument("[]", entry));
    EXPECT_FALSE(json::ReadDocument("\"text\"", entry));

    // An accepted empty array replaces the old content: the list goes from one entry to none.
    EXPECT_TRUE(json::ReadDocument("[]", list));
    EXPECT_TRUE(list.empty());

    EXPECT_TRUE(json::ParseObject(" {} ").Ok());
    EXPECT_FALSE(json::ParseObject("[]").Ok());
    EXPECT_TRUE(json::ParseArray("[]").Ok());
    EXPECT_FALSE(json::ParseArray("{}").Ok());
    EXPECT_FALSE(json::ParseArray("<html>").Ok());
}

// Five elements give two entries. Those that are not objects leave no null pointer behind, so the
// later entry moves up to index 1. The first object stays in the list although its count is
// unreadable.
TEST(JsonCodec, BadElementsOfAListAreSkippedAndTheRestRead) {
    std::vector<std::shared_ptr<Entry>> list;
    ASSERT_TRUE(json::ReadDocument(R"([{"key":"a","count":{}} , 5, null, "x", {"key":"b","count":3}])", list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Key, "a");
    EXPECT_EQ(list[0]->Count, 0);
    EXPECT_EQ(list[1]->Key, "b");
    EXPECT_EQ(list[1]->Count, 3);
}

TEST(JsonCodec, WrittenValuesReadBackTheSame) {
    // The quotes in the key have to be escaped and restored, and the empty tag has to survive as
    // an element of its own.
    Entry e{.Key = "ключ \"q\"", .Count = -5, .Stamp = 1700000000123, .Flag = true, .Ratio = 0.5,
            .Kind = Size::large, .Tags = {"x", ""}};
    json::Value written = json::Write(e);
    // The number is the enumerator's value, 3, and not its position in the name table, which would
    // be 2.
    EXPECT_EQ(written["kind"], 3) << "enumerations are written as numbers";
    Entry back = ReadEntry(json::Dump(written));
    EXPECT_EQ(back.Key, e.Key);
    EXPECT_EQ(back.Count, e.Count);
    EXPECT_EQ(back.Stamp, e.Stamp);
    EXPECT_EQ(back.Flag, e.Flag);
    EXPECT_EQ(back.Ratio, e.Ratio);
    EXPECT_EQ(back.Kind, e.Kind);
    EXPECT_EQ(back.Tags, e.Tags);

    // Member order in the written text follows the field table.
    EXPECT_EQ(json::Dump(json::Write(Entry{})).substr(0, 16), R"({"key":"","count)");
}

// A vector of pairs is read from a JSON object. Key "3" stays ahead of "1", where a sorted map
// would swap them, and the text "10" is written back as a number.
TEST(JsonCodec, MapsKeepDocumentOrderAndSkipBadValues) {
    std::vector<std::pair<std::string, std::int64_t>> pairs;
    ASSERT_TRUE(json::ReadDocument(R"({"3":30,"1":"10","2":{},"0":null})", pairs));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::int64_t>{"3", 30}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::int64_t>{"1", 10}));
    EXPECT_EQ(json::Dump(json::Write(pairs)), R"({"3":30,"1":10})");
}

TEST(JsonCodec, EnumerationNames) {
    EXPECT_EQ(json::EnumToName(Size::medium), "medium");
    EXPECT_EQ(json::EnumFromName<Size>("Small"), Size::small);
    EXPECT_FALSE(json::EnumFromName<Size>("tiny").has_value());
}

// The byte 0xff cannot occur in UTF-8, and a strict writer would throw on it. Only the absence of
// an exception and some output are checked, not what takes the byte's place.
TEST(JsonCodec, InvalidTextInStringsIsReplacedWhenWritten) {
    json::Value v = std::string("ok\xff");
    EXPECT_NO_THROW(EXPECT_FALSE(json::Dump(v).empty()));
}

// At this depth, code that makes one nested call per bracket could exhaust the stack, both while
// parsing and while releasing the tree.
TEST(JsonCodec, HostileTextIsRefusedWithoutACrash) {
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    std::vector<Entry> list;
    EXPECT_TRUE(json::ReadDocument(deep, list)) << "deep nesting parses; the inner arrays are no entries";
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(json::ReadDocument(std::string(100000, '['), list));
    EXPECT_FALSE(json::ReadDocument("[\"\xff\xfe\"]", list)) << "invalid UTF-8";
    Entry e;
    // This fails the whole document, unlike 1e300 in the lenient cases, which fits a double and
    // only costs the integer member its value.
    EXPECT_FALSE(json::ReadDocument(R"({"count":1e999999})", e)) << "a number beyond any range is no JSON";
}
