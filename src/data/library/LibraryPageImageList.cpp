/*
 * Converts one library page between its JSON array and its entries; a failed parse returns before
 * Items or ParsedElements is touched.
 */
#include "data/library/LibraryPageImageList.h"

namespace pg {

bool LibraryPageImageList::Parse(std::string_view json) {
    auto parsed = json::ParseArray(json);
    if (!parsed.Ok()) return false;
    ImageList items;
    if (!json::Codec<ImageList>::Read(*parsed, items)) return false;
    Items = std::move(items);
    ParsedElements = parsed->size();
    return true;
}

std::string LibraryPageImageList::ToJson() const {
    return json::Dump(json::Write(Items));
}

} // namespace pg
