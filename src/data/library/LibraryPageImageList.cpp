/*
 * Converts one page of picture entries between JSON array text and Items.
 */
#include "data/library/LibraryPageImageList.h"

namespace pg {

bool LibraryPageImageList::Parse(std::string_view json) {
    return json::ReadDocument(json, Items);
}

std::string LibraryPageImageList::ToJson() const {
    return json::Dump(json::Write(Items));
}

} // namespace pg
