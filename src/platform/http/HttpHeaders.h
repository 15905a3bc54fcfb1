#pragma once
// Response headers: names kept as the server sent them, looked up without regard to letter case
// (HTTP field names are case-insensitive).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pg::http {

struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using Headers = std::map<std::string, std::string, HeaderNameLess>;

// The value of a header, none when the response did not carry it.
std::optional<std::string> FindHeader(const Headers& headers, std::string_view name);

// Adds one "Name: value" line as received. A repeated name joins its values with ", " (the
// standard way to combine repeated fields); the first spelling of the name is kept. Lines without
// a colon (the status line, the blank end line) are ignored.
void AddHeaderLine(Headers& headers, std::string_view line);

} // namespace pg::http
