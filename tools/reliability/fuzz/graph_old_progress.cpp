// The old release's single progress store: every record the conversion takes from it must be
// written as a record file that reads back, or converting would lose that picture's progress.
#include "FuzzSupport.h"

#include "data/serialization/LegacyProgress.h"
#include "data/serialization/NrbfReader.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    auto graph = nrbf::ReadGraph(fuzz::Bytes(data, size));
    if (!graph) return 0;
    auto store = legacy::ProgressStore::FromGraph(*graph);
    if (!store) return 0;
    for (const ImageProgressData& record : store->Records)
        fuzz::Check(ImageProgressData::FromBytes(record.ToBytes()).Ok(), "a converted record does not read back");
    return 0;
}
