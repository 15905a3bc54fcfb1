#pragma once
// Request addresses for the content server: a base address, the release sub-path and a document
// path, joined by standard relative-reference resolution (RFC 3986, section 5). As with any such
// resolution, a base or sub-path whose last segment does not end with "/" loses that segment:
//   BuildContentAddress("http://cdn.example/a/", "release/", "library/pages.json")
//     == "http://cdn.example/a/release/library/pages.json"
#include <optional>
#include <string>
#include <string_view>

namespace pg::content {

// `reference` resolved against the absolute address `base`; none when base is not an absolute
// address (it has no scheme).
std::optional<std::string> ResolveReference(std::string_view base, std::string_view reference);

// subPath resolved against base, then path resolved against that; none for a bad base (logged).
std::optional<std::string> BuildContentAddress(std::string_view base, std::string_view subPath,
                                               std::string_view path);

// "{0}" in the format replaced by the value (every occurrence).
std::string FormatPath(std::string_view format, std::string_view value);

} // namespace pg::content
