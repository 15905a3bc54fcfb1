// Object-graph encoding and decoding of a library index of 5,000 picture entries (a List of
// entries with a key, an origin key, a few ints, bools and dates). Target: 50 MB/s each way.
#include "data/serialization/NrbfBuilder.h"
#include "data/serialization/NrbfLookup.h"
#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using namespace pg::nrbf;

namespace {

// Entries and Map fill this by position, so a field that is added or moved has to change in both,
// and in the member list and values of Build. The two 64-bit fields hold date ticks.
struct Entry {
    std::string Key;
    std::string OriginKey;
    std::int32_t Complexity;
    std::int64_t Modified;
    bool NewImage;
    std::int32_t CollectionId;
    bool UserCreated;
    bool Daily;
    std::int64_t DailyDate;
};

// Every value derives from the index, so each call gives the same list. Entry 7 has the key
// "picture_100007", the origin key "origin_7", complexity 3 and collection 0. Six entries in seven
// have an empty origin key, and each collection number covers 100 consecutive entries.
std::vector<Entry> Entries() {
    std::vector<Entry> entries;
    for (int i = 0; i < 5000; ++i)
        entries.push_back({"picture_" + std::to_string(100000 + i), i % 7 ? "" : "origin_" + std::to_string(i), i % 4,
                           638000000000000000 + i * 864000000000LL, i % 10 == 0, i / 100, i % 50 == 0, i % 30 == 0,
                           638000000000000000 + i * 36000000000LL});
    return entries;
}

const char* const Library = "PixelGem, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Describes each class once and then adds the objects that refer to it. The graph is complete only
// when Root is set, which has to happen before Take hands it over.
Graph Build(const std::vector<Entry>& entries) {
    GraphBuilder b;
    const auto i32 = MemberType::Of(PrimitiveType::Int32);
    const auto flag = MemberType::Of(PrimitiveType::Boolean);
    const auto date = MemberType::Of(PrimitiveType::DateTime);
    // The names are what Map looks up, so they must match there letter for letter, including the
    // lower-case "daily" and "dailyDate".
    auto info = b.Class("ImageInfo", Library,
                        {{"Key", MemberType::String()}, {"OriginKey", MemberType::String()}, {"Complexity", i32},
                         {"Modified", date}, {"NewImage", flag}, {"CollectionId", i32}, {"UserCreated", flag},
                         {"daily", flag}, {"dailyDate", date}});
    std::vector<Value> items;
    items.reserve(entries.size());
    // Values carry no names here: their order must follow the member list of `info` above.
    for (const auto& e : entries)
        items.push_back(Value::Of(b.Object(info, {b.String(e.Key), b.String(e.OriginKey), Value::Int32(e.Complexity),
                                                  Value::DateTime(e.Modified), Value::Bool(e.NewImage),
                                                  Value::Int32(e.CollectionId), Value::Bool(e.UserCreated),
                                                  Value::Bool(e.Daily), Value::DateTime(e.DailyDate)})));
    // The element type given for the Images member is the same as the one given to the list itself
    // below, so the declaration and the object agree.
    auto library = b.Class("LibraryInfo", Library,
                           {{"Version", i32}, {"Images", b.ListType(TypeRef::Class("ImageInfo", Library))}});
    b.GetGraph().Root = b.Object(library, {Value::Int32(3), b.List(TypeRef::Class("ImageInfo", Library), std::move(items))});
    return b.Take();
}

// Looks members up by name and copies them into entries that own their strings, so the result can
// outlive the graph. Nothing is checked before it is dereferenced: the graph must have the shape
// that Build gives it.
std::vector<Entry> Map(const Graph& graph) {
    std::vector<Entry> out;
    const ObjectNode* root = Value::Of(graph.Root).AsObject();
    auto items = ListItems(*FindMember(*root, "Images"));
    out.reserve(items->size());
    for (const auto& item : *items) {
        const ObjectNode& o = *item.AsObject();
        // The casts narrow to the 32-bit fields. The values fit, as Complexity is at most 3 and
        // CollectionId at most 49.
        out.push_back({*GetString(o, "Key"), *GetString(o, "OriginKey"), static_cast<std::int32_t>(*GetInt(o, "Complexity")),
                       *GetDateTicks(o, "Modified"), *GetBool(o, "NewImage"),
                       static_cast<std::int32_t>(*GetInt(o, "CollectionId")), *GetBool(o, "UserCreated"),
                       *GetBool(o, "daily"), *GetDateTicks(o, "dailyDate")});
    }
    return out;
}

const std::vector<std::uint8_t>& Bytes() {
    // Encoded once, on the first call, and then shared by the benchmarks that read it. Each of
    // them calls this before its loop, so the encoding stays out of their timings.
    static const std::vector<std::uint8_t> bytes = *WriteGraph(Build(Entries()));
    return bytes;
}

void BM_CopyBaseline(benchmark::State& state) {
    const auto& bytes = Bytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    // Iterations times size is the total handled, from which the library works out the bytes per
    // second to hold against the target.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Decode(benchmark::State& state) {
    const auto& bytes = Bytes();
    for (auto _ : state) {
        // The graph is destroyed at the end of each pass, so the time includes freeing its nodes
        // as well as decoding.
        auto graph = ReadGraph(bytes);
        benchmark::DoNotOptimize(graph.Ok());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_DecodeAndMap(benchmark::State& state) {
    const auto& bytes = Bytes();
    for (auto _ : state) {
        auto graph = ReadGraph(bytes);
        auto entries = Map(*graph);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Encode(benchmark::State& state) {
    // Built once outside the loop, which leaves WriteGraph as the work measured. BM_BuildAndEncode
    // adds the cost of building.
    const Graph graph = Build(Entries());
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = WriteGraph(graph);
        size = bytes->size();
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_BuildAndEncode(benchmark::State& state) {
    const auto entries = Entries();
    std::size_t size = 0;
    for (auto _ : state) {
        // The graph is a temporary, so building and destroying it both count, while making the
        // entries does not.
        auto bytes = WriteGraph(Build(entries));
        size = bytes->size();
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

} // namespace

BENCHMARK(BM_CopyBaseline);
BENCHMARK(BM_Decode);
BENCHMARK(BM_DecodeAndMap);
BENCHMARK(BM_Encode);
BENCHMARK(BM_BuildAndEncode);
BENCHMARK_MAIN();
