// One stored document class (PG_DOCUMENT): decode its object graph as the storage layer does; a
// document that decodes must encode and decode again, or the next save would lose it.
#include "FuzzSupport.h"

#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/ServersInfo.h"
#include "data/localization/LockitInfo.h"
#include "data/storage/DocumentBytes.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    auto document = storage::DecodeDocument<PG_DOCUMENT>(fuzz::Bytes(data, size));
    if (!document) return 0;
    auto encoded = storage::EncodeDocument(*document);
    fuzz::Check(encoded.Ok(), "a decoded document does not encode");
    fuzz::Check(storage::DecodeDocument<PG_DOCUMENT>(*encoded).Ok(), "an encoded document does not decode");
    return 0;
}
