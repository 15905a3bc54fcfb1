// One server document (PG_DOCUMENT) as the content loader reads it: a text Parse takes must
// write as JSON that parses again.
#include "FuzzSupport.h"

#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/MetaInfo.h"
#include "data/library/ServersInfo.h"
#include "data/localization/LockitInfo.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    PG_DOCUMENT document;
    if (!document.Parse(fuzz::Text(data, size))) return 0;
    PG_DOCUMENT again;
    fuzz::Check(again.Parse(document.ToJson()), "a parsed document does not parse again after writing");
    return 0;
}
