/*
 * Stores header lines in a map whose ordering ignores ASCII letter case, so AddHeaderLine and
 * FindHeader treat "ETag" and "etag" as one key.
 */
#include "platform/http/HttpHeaders.h"

#include "base/Text.h"

#include <algorithm>

namespace pg::http {
namespace {

// Works on ASCII letters alone and ignores the locale, so the map's order cannot change while it
// holds entries.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

void AddHeaderLine(Headers& headers, std::string_view line) {
    // Only the first colon splits, so "X: a:80" gives the name X and the value "a:80".
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view name = text::Trim(line.substr(0, colon));
    std::string_view value = text::Trim(line.substr(colon + 1));
    if (name.empty()) return;
    auto it = headers.find(name);
    if (it == headers.end()) {
        headers.emplace(std::string(name), std::string(value));
    } else {
        it->second.append(", ").append(value);
    }
}

} // namespace pg::http
