/*
 * Converts the page index to and from JSON and finds pages by a linear scan, since Pages is a
 * vector that keeps document order.
 */
#include "data/library/LibraryPagesInfo.h"

namespace pg {

bool LibraryPagesInfo::Parse(std::string_view json) {
    return json::ReadDocument(json, Pages);
}

std::string LibraryPagesInfo::ToJson() const {
    return json::Dump(json::Write(Pages));
}

const LibraryPageInfo* LibraryPagesInfo::Find(std::string_view id) const {
    for (const auto& [key, page] : Pages)
        if (key == id) return &page;
    return nullptr;
}

// Overwriting in place keeps a page's position and the identifiers unique. Appending may
// reallocate Pages, which invalidates pointers obtained from Find.
void LibraryPagesInfo::Set(std::string id, LibraryPageInfo page) {
    for (auto& [key, existing] : Pages) {
        if (key == id) {
            existing = page;
            return;
        }
    }
    Pages.emplace_back(std::move(id), page);
}

std::vector<std::string> LibraryPagesInfo::GetInvalidPages(const LibraryPagesInfo&) const {
    return {};
}

} // namespace pg
