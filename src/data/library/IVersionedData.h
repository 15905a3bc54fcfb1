#pragma once
// The shape of every document the content loader fetches, caches and compares by version (server
// list, page index, pages, library, localisation table and meta).
//
// The loader creates an empty document, calls Parse with the downloaded text and then stamps the
// version it decided on (a page's timestamp, the index's greatest timestamp, ...). Parse never
// takes the version from the text, except for the localisation meta document, whose version is its
// own "lastupdate" member.
#include <concepts>
#include <cstdint>
#include <string_view>

namespace pg {

class IVersionedData {
public:
    virtual ~IVersionedData() = default;

    // Reads the document from JSON text. False when the text is not JSON or its top level is not
    // the kind the document expects; bad members inside are skipped and leave their defaults.
    virtual bool Parse(std::string_view json) = 0;

    std::int64_t Version = 0;

protected:
    IVersionedData() = default;
    IVersionedData(const IVersionedData&) = default;
    IVersionedData& operator=(const IVersionedData&) = default;
    IVersionedData(IVersionedData&&) = default;
    IVersionedData& operator=(IVersionedData&&) = default;
};

// A document type the loader can create empty and fill: templates over documents use this.
template <class T>
concept VersionedDocument = std::derived_from<T, IVersionedData> && std::default_initializable<T>;

} // namespace pg
