// One progress record file (Progress/KEY.sfs): a record that reads must write the same bytes each
// time and read back.
#include "FuzzSupport.h"

#include "model/ImageProgressData.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    auto record = ImageProgressData::FromBytes(fuzz::Bytes(data, size));
    if (!record) return 0;
    std::vector<std::uint8_t> bytes = record->ToBytes();
    auto again = ImageProgressData::FromBytes(bytes);
    fuzz::Check(again.Ok(), "a record that was read and written does not read back");
    fuzz::Check(again->ToBytes() == bytes, "a record does not write the same bytes twice");
    return 0;
}
