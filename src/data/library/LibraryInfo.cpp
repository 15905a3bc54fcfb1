#include "data/library/LibraryInfo.h"

namespace pg {

bool LibraryInfo::Parse(std::string_view json) {
    return json::ReadDocument(json, Images);
}

std::string LibraryInfo::ToJson() const {
    return json::Dump(json::Write(Images));
}

} // namespace pg
