// The cached library of 5,000 picture entries through its real stored form: LibraryInfo to file
// bytes and back (graph building or mapping included), next to a plain copy of the same bytes.
// Target: 50 MB/s each way. Also the JSON page form, which every downloaded page goes through.
#include "data/library/LibraryInfo.h"
#include "data/storage/DocumentBytes.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace pg;

namespace {

LibraryInfo MakeLibrary() {
    LibraryInfo library;
    library.Version = 1700000000;
    for (int i = 0; i < 5000; ++i) {
        auto e = std::make_shared<ImageInfo>();
        // The LL suffix keeps the product in 64 bits; at i = 4999 it is about 4.3e11, too big for
        // a 32-bit int. Every key is distinct and 13 digits long.
        e->Key = std::to_string(1640000000000LL + i * 86400000LL);
        // A non-zero remainder gives the empty string, so only every seventh entry, starting at 0,
        // has an origin key.
        e->OriginKey = i % 7 ? "" : std::to_string(1600000000000LL + i);
        e->Complexity = static_cast<ImageComplexity>(i % 4);
        e->Modified = 1700000000 + i;
        e->NewImage = i % 10 == 0;
        e->CollectionId = i / 100;
        e->UserCreated = i % 50 == 0;
        e->daily = i % 30 == 0;
        // Filled only for the entries flagged just above, so the flag must be set first.
        e->dailyDate = e->daily ? "2024-03-05" : "";
        library.Images.push_back(std::move(e));
    }
    return library;
}

// Built on the first call and then shared read-only; the benchmarks fetch it before their loops,
// so building is not timed.
const LibraryInfo& Library() {
    static const LibraryInfo library = MakeLibrary();
    return library;
}

const std::vector<std::uint8_t>& Bytes() {
    static const std::vector<std::uint8_t> bytes = *storage::EncodeDocument(Library());
    return bytes;
}

void BM_CopyBaseline(benchmark::State& state) {
    const auto& bytes = Bytes();
    for (auto _ : state) {
        // A new vector each pass, so the baseline includes allocation and release as well as the
        // copy.
        std::vector<std::uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_EncodeLibrary(benchmark::State& state) {
    const auto& library = Library();
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = storage::EncodeDocument(library);
        // Kept outside the loop because the encoded bytes are destroyed with each iteration.
        size = bytes->size();
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["file_bytes"] = static_cast<double>(size);
}

void BM_DecodeLibrary(benchmark::State& state) {
    const auto& bytes = Bytes();
    for (auto _ : state) {
        // The decoded entries are also destroyed inside the loop, so the figure includes freeing
        // them.
        auto library = storage::DecodeDocument<LibraryInfo>(bytes);
        benchmark::DoNotOptimize(library->Images.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ParseJsonLibrary(benchmark::State& state) {
    const std::string json = Library().ToJson();
    for (auto _ : state) {
        LibraryInfo library;
        benchmark::DoNotOptimize(library.Parse(json));
    }
    // The rate is per byte of JSON text, not per byte of the stored form used by encode and
    // decode.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

} // namespace

BENCHMARK(BM_CopyBaseline);
BENCHMARK(BM_EncodeLibrary);
BENCHMARK(BM_DecodeLibrary);
BENCHMARK(BM_ParseJsonLibrary);
BENCHMARK_MAIN();
